#include "app/cli/CommandTables.h"

namespace tarnwick {

namespace {

constexpr const char* MUSIC_FILE = "Tarnwick.ogg in the current directory";

const OptionRow PLAY_ROWS[] = {
    textOption("--project", "SHOW",
               "play this show instead of the built-in one: a compiled stream, or a source, which is compiled first"),
    flagOption("--watch",
               "whenever the show's file or a file it names changes, compile it again and go on with the new version "
               "at the same time; a version that fails leaves the last good one playing and shows the error until it "
               "is fixed"),
    secondsOption("--start", "SECONDS", "start playing there").byDefault("0"),
    textOption("--music", "FILE", "the music track").byDefault(MUSIC_FILE),
    flagOption("--no-music",
               "play without music, on a silent clock that runs to the end of the timeline's last clip (at most an "
               "hour)"),
    flagOption("--allow-silence", "the same when the track is missing"),
    flagOption("--no-dialog",
               "start at once with the settings given (or the defaults); any settings option also skips the dialog"),
};

const OptionRow RENDER_ROWS[] = {
    textOption("--project", "SHOW", "render this show (a compiled stream or a source) instead of the built-in one"),
    textOption("--out", "PATH",
               "the PNG file; for a range of frames each file gets its frame number before the extension "
               "(shot-0000.png, ...)"),
    secondsOption("--time", "SECONDS", "one frame at this show time"),
    secondsOption("--from", "A", "the first frame of a range or of a contact sheet, in seconds"),
    secondsOption("--to", "B", "the end of a range (excluded: frames at A + i/N before B, as export draws them) or the last frame of a contact sheet, in seconds"),
    integerOption("--fps", "N", 1, 1000, "frames per second of a range"),
    textOption("--contact-sheet", "PATH",
               "one PNG grid of the frames every S seconds from A to B, each labelled with its time"),
    secondsOption("--every", "S", "the step between the frames of a contact sheet, in seconds"),
};

const OptionRow EXPORT_ROWS[] = {
    argument("SHOW", "the show: a compiled stream or a text source").byDefault("the built-in show"),
    textOption("--project", "SHOW", "the show, as SHOW names it"),
    textOption("--out", "VIDEO", "the video file: .mp4, .mkv or .mov").required(),
    integerOption("--fps", "N", 1, 240, "frames per second").byDefault("25"),
    secondsOption("--from", "A", "the start of the part of the show, in seconds").byDefault("0"),
    secondsOption("--to", "B", "the end of the part of the show, in seconds, excluded: frames at A + i/N before B, as render draws them")
        .byDefault("the end of the last clip"),
    integerOption("--crf", "N", 0, 51, "H.264 quality, 0 (lossless) to 51 (worst); 18 looks like the original")
        .byDefault("18"),
    textOption("--music", "FILE", "the music track").byDefault(MUSIC_FILE),
    flagOption("--no-music", "a silent video"),
    textOption("--part", "K/N",
               "only the K-th of N consecutive, equal pieces of the range, as a video without sound that tarnwick "
               "join puts together with the others and the music"),
};

const OptionRow JOIN_ROWS[] = {
    argument("PART...", "the parts written by export --part, in any order").required(),
    textOption("--out", "VIDEO", "the video file: .mp4, .mkv or .mov").required(),
    textOption("--music", "FILE", "the music track").byDefault(MUSIC_FILE),
    flagOption("--no-music", "a silent video"),
    secondsOption("--from", "A", "where in the music the video starts, in seconds")
        .byDefault("where the parts' range starts"),
};

const OptionRow COMPILE_ROWS[] = {
    argument("SOURCE", "the show source (text)").required(),
    textOption("-o", "STREAM", "the show stream to write").alsoSpelt("--out").required(),
    flagOption("--werror", "make warnings errors: exit code 1 and no stream written"),
};

const OptionRow DUMP_ROWS[] = {
    argument("SHOW", "a compiled stream, or a source, which is compiled first").required(),
    textOption("-o", "SOURCE", "the source to write, its pictures as PNG files next to it")
        .alsoSpelt("--out")
        .byDefault("standard output, pictures inline"),
    textOption("--models", "DIR",
               "also write every external mesh as DIR/model-N.obj; the source keeps them as mesh records"),
};

const OptionRow INFO_ROWS[] = {
    argument("SHOW", "a compiled stream or a text source").required(),
};

const OptionRow TYPES_ROWS[] = {
    argument("NAME", "the operator class to describe").byDefault("every class"),
};

constexpr const char* PLAYER_KEYS =
    "KEYS while playing:\n"
    "  Space             pause and resume\n"
    "  Left, Right       back and forward 1 s (with Shift: 10 s)\n"
    "  Home              to the start\n"
    "  [  ]              start and end of a range that plays in a loop\n"
    "  \\                 clear the loop range\n"
    "  F                 show or hide the show time, frame time and frame rate\n"
    "  Escape            quit (so does closing the window)\n";

constexpr const char* RENDER_FORMS =
    "FORMS:\n"
    "  --out PATH --time SECONDS                       one frame\n"
    "  --out PATH --from A --to B --fps N              frames at A + i/N seconds,\n"
    "                                                  up to B, B itself excluded\n"
    "  --contact-sheet PATH --from A --to B --every S  one PNG grid of frames\n";

}  // namespace

const CommandOptions PLAY_COMMAND = {
    "play",
    "the setup dialog, then the show with its music (the default command)",
    "Shows the setup dialog, then plays the show in sync with its music until the\nmusic ends.",
    PLAY_ROWS,
    true,
    true,
    PLAYER_KEYS,
};

const CommandOptions RENDER_COMMAND = {
    "render",
    "draw frames of the show off-screen into PNG files or a contact sheet",
    "Draws frames of the show off-screen, without a display, and writes them as\n"
    "PNG files. Frames are drawn in time order after loading, as playing would.",
    RENDER_ROWS,
    true,
    false,
    RENDER_FORMS,
};

const CommandOptions EXPORT_COMMAND = {
    "export",
    "encode the show with its music as a video",
    "Draws the show off-screen, as render does, and encodes it with its music as\n"
    "an H.264 video (AAC sound) through the ffmpeg program.",
    EXPORT_ROWS,
    true,
    false,
    nullptr,
};

const CommandOptions JOIN_COMMAND = {
    "join",
    "put the parts of an export drawn apart into one video",
    "Puts the parts that export --part drew (on other processes or machines) into\n"
    "one video without encoding them again, once they prove to be consecutive\n"
    "pieces of one range alike in size, rate and encoding, and adds the music,\n"
    "encoded once for the whole range.",
    JOIN_ROWS,
    false,
    false,
    nullptr,
};

const CommandOptions COMPILE_COMMAND = {
    "compile",
    "compile a show source into a show stream",
    "Compiles a show written in the text format into a show stream. Errors name\n"
    "the file, line and column. Warnings (legal but surely not meant: an input the\n"
    "operator ignores, curve keys out of order, a clip that ends before it starts,\n"
    "a missing font, a text off its canvas) name them too and leave the exit code\n"
    "at 0.",
    COMPILE_ROWS,
    false,
    false,
    nullptr,
};

const CommandOptions DUMP_COMMAND = {
    "dump",
    "write a show as text-format source",
    "Writes a show stream (or a source, compiled first) as text-format source.",
    DUMP_ROWS,
    false,
    false,
    nullptr,
};

const CommandOptions INFO_COMMAND = {
    "info",
    "tell what a show holds",
    "Tells what a show holds: its length, its operators by family, the tracks and\n"
    "clips with their times, the settings receivers and the embedded images and\n"
    "models with their sizes.",
    INFO_ROWS,
    false,
    false,
    nullptr,
};

const CommandOptions TYPES_COMMAND = {
    "types",
    "print the operator reference, of every class or of one",
    "Prints every operator class a show may use, with its id, family, inputs and\n"
    "parameters (kind, default, meaning, units, allowed values), or only class NAME.\n"
    "docs/operators.md holds the same text.",
    TYPES_ROWS,
    false,
    false,
    nullptr,
};

std::span<const CommandOptions* const> commandTables() {
    static const CommandOptions* const TABLES[] = {&PLAY_COMMAND, &RENDER_COMMAND, &EXPORT_COMMAND, &JOIN_COMMAND,
                                                   &COMPILE_COMMAND, &DUMP_COMMAND, &INFO_COMMAND, &TYPES_COMMAND};
    return TABLES;
}

std::string programUsage() {
    std::string out = "usage: tarnwick [COMMAND] [OPTIONS]\n";
    for (const CommandOptions* command : commandTables()) {
        std::string name = command->command;
        out += "  " + name + std::string(10 - name.size(), ' ') + command->brief + "\n";
    }
    out +=
        "  help      print this usage\n"
        "  --version print the program's version\n"
        "A SHOW is a compiled show stream or a show source (text), told apart by content.\n"
        "'tarnwick COMMAND --help' lists the options of a command.\n";
    return out;
}

}  // namespace tarnwick
