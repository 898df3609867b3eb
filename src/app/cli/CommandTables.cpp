/*
 * Holds the data behind each command's help and option parsing. One OptionRow table per command
 * lists its positional arguments and options with their value names, ranges, defaults and other
 * spellings. One CommandOptions record per command ties a table to the command's name, its
 * one-line brief, a longer description, two flags and an optional closing section. commandTables
 * lists the records, and programUsage builds the program's usage text from that list in the same
 * order.
 */
#include "app/cli/CommandTables.h"

namespace tarnwick {

namespace {

// The built-in show carries its music; a show from a file has its track
// where the player is run.
constexpr const char* MUSIC_FILE =
    "the built-in show's own music; for a SHOW file, Tarnwick.ogg in the current directory";

// Rows are built with chained calls: .alsoSpelt gives an option that means the same as a bare
// argument, .byDefault the text help shows for a value left out, and .required marks one that must
// be given.
const OptionRow PLAY_ROWS[] = {
    argument("SHOW", "the show to play: a compiled stream, or a source, which is compiled first")
        .alsoSpelt("--project")
        .byDefault("the built-in show"),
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

// The rows cover all three render forms at once; which combinations are allowed is spelled out in
// RENDER_FORMS, not in the rows. The --fps bounds 1 to 1000 match those that parseRenderOptions
// applies.
const OptionRow RENDER_ROWS[] = {
    argument("SHOW", "the show to render: a compiled stream or a source")
        .alsoSpelt("--project")
        .byDefault("the built-in show"),
    textOption("--out", "PATH",
               "the PNG file, its folder made when missing. A range numbers its files by frame, A x N first: at a "
               "run of # in the file name (shot-####.png, as wide as the run) or a %04d there, else before the "
               "extension (shot-0250.png, ...)"),
    secondsOption("--time", "SECONDS", "one frame at this show time"),
    secondsOption("--from", "A", "the first frame of a range or of a contact sheet, in seconds"),
    secondsOption("--to", "B", "the end of a range (excluded: frames at A + i/N before B, as export draws them) or the last frame of a contact sheet, in seconds"),
    integerOption("--fps", "N", 1, 1000, "frames per second of a range"),
    textOption("--contact-sheet", "PATH",
               "one PNG grid of the frames every S seconds from A to B, each labelled with its time"),
    secondsOption("--every", "S", "the step between the frames of a contact sheet, in seconds"),
};

// The --fps bounds 1 to 240 and the --crf bounds 0 to 51 match the checks in parseExportOptions.
const OptionRow EXPORT_ROWS[] = {
    argument("SHOW", "the show: a compiled stream or a text source").alsoSpelt("--project").byDefault("the built-in show"),
    textOption("--out", "VIDEO",
               "the video file: .mp4, .mkv or .mov (in any case); its folders are made when missing, and it is "
               "replaced only once the new video is whole")
        .required(),
    integerOption("--fps", "N", 1, 240, "frames per second").byDefault("25"),
    secondsOption("--from", "A", "the start of the part of the show, in seconds").byDefault("0"),
    secondsOption("--to", "B", "the end of the part of the show, in seconds, excluded: frames at A + i/N before B, as render draws them")
        .byDefault("the end of the last clip"),
    integerOption("--crf", "N", 0, 51, "H.264 quality, 0 (lossless) to 51 (worst); 18 looks like the original")
        .byDefault("18"),
    textOption("--music", "FILE",
               "the music track (Ogg Vorbis), checked as play checks it before any frame is drawn; one shorter than "
               "the part gives a warning and silence after its end")
        .byDefault(MUSIC_FILE),
    flagOption("--no-music", "a silent video (not with --music)"),
    textOption("--part", "K/N",
               "only the K-th of N consecutive, equal pieces of the range, as a video without sound that tarnwick "
               "join puts together with the others and the music"),
};

// PART... is the one required argument and may name several files.
const OptionRow JOIN_ROWS[] = {
    argument("PART...", "the parts written by export --part, in any order").required(),
    textOption("--out", "VIDEO", "the video file: .mp4, .mkv or .mov").required(),
    textOption("--music", "FILE", "the music track").byDefault(MUSIC_FILE),
    flagOption("--no-music", "a silent video"),
    secondsOption("--from", "A", "where in the music the video starts, in seconds")
        .byDefault("where the parts' range starts"),
};

// -o and --out are two spellings of the same option, and both are required.
const OptionRow COMPILE_ROWS[] = {
    argument("SOURCE", "the show source (text)").required(),
    textOption("-o", "STREAM", "the show stream to write; not the source itself").alsoSpelt("--out").required(),
    flagOption("--werror", "make warnings errors: exit code 1 and no stream written"),
    textOption("--music", "FILE", "also warn about clips that start after the end of this music track"),
};

// Here too, -o has --out as a second spelling.
const OptionRow DUMP_ROWS[] = {
    argument("SHOW", "a compiled stream, or a source, which is compiled first").required(),
    textOption("-o", "SOURCE", "the source to write, its pictures as PNG files next to it; not the show itself")
        .alsoSpelt("--out")
        .byDefault("standard output, pictures inline"),
    textOption("--models", "DIR",
               "also write every external mesh as DIR/model-N.obj; the source keeps them as mesh records"),
};

const OptionRow INFO_ROWS[] = {
    argument("SHOW", "a compiled stream or a text source").required(),
};

// TARGET and VALUE carry no .required(), since the --clip form takes neither; SET_FORMS lists
// which words each form needs.
const OptionRow SET_ROWS[] = {
    argument("SHOW", "the show source; an edit inside an included file changes that file").required(),
    argument("TARGET", "NAME.PARAMETER: an operator by name or @N (loader.NAME in the loader) and its parameter"),
    argument("VALUE",
             "the parameter's value in the text format (1.5, (1, 2), #ff8000ff, curve ..., link NAME, keep), or with "
             "--key the key's value"),
    textOption("--key", "TIME",
               "the key of the parameter's curve at TIME (seconds, or \"bar N beat M\"); added when there is none"),
    textOption("--move-to", "TIME", "with --key: the key's new time"),
    textOption("--tcb", "T,C,B", "with --key: the key's tension, continuity and bias"),
    textOption("--delete-key", "TIME", "delete the key of the parameter's curve at TIME"),
    integerOption("--component", "N", 0, 3, "the curve of a vector's or colour's component N").byDefault("0"),
    textOption("--interpolation", "KIND", "the curve's interpolation: linear, tcb or step"),
    textOption("--before", "MODE", "the curve before its first key: hold, cycle, cycleOffset or oscillate"),
    textOption("--after", "MODE", "the curve after its last key: hold, cycle, cycleOffset or oscillate"),
    textOption("--clip", "NAME", "edit the times of the clip that shows operator NAME"),
    integerOption("--track", "N", 0, 1000000, "with --clip: the clip on track N (from 0)"),
    textOption("--start", "TIME", "with --clip: the clip's start (seconds, or \"bar N beat M\")"),
    textOption("--end", "TIME", "with --clip: the clip's end; both move the clip"),
};

// The only argument is optional; without it every class is described.
const OptionRow TYPES_ROWS[] = {
    argument("NAME", "the operator class to describe").byDefault("every class"),
};

// --music and --no-music are described as in play.
const OptionRow EDIT_ROWS[] = {
    argument("SHOW", "the show source (text) to edit").required(),
    textOption("--music", "FILE", "the music track").byDefault(MUSIC_FILE),
    flagOption("--no-music", "edit without music, on a silent clock"),
};

// Appended after play's options; it lists keys and what they do, so it has to change whenever the
// player's key handling does.
constexpr const char* PLAYER_KEYS =
    "KEYS while playing:\n"
    "  Space             pause and resume\n"
    "  Left, Right       back and forward 1 s (with Shift: 10 s)\n"
    "  Home              to the start\n"
    "  ,  .              pause and step one frame back or forward (frames of 1/25 s)\n"
    "  [  ]              start and end of a range that plays in a loop\n"
    "  \\                 clear the loop range\n"
    "  L                 set the loop's start, then its end, then clear it\n"
    "  I                 show or hide the show time, frame time and frame rate\n"
    "  M                 mute and unmute\n"
    "  S                 save the picture as NAME-SECONDSs.png in the current folder\n"
    "  F                 full screen and back\n"
    "  Q, Escape         quit (so does closing the window)\n";

// Closing section for export's help, describing what an interrupted export leaves behind and the
// exit codes it uses.
constexpr const char* EXPORT_STOPPING =
    "STOPPING:\n"
    "  Ctrl-C or SIGTERM stops drawing; the frames drawn so far are kept as a\n"
    "  whole video under VIDEO, the sound cut to the same length, and a line says\n"
    "  how much. With no frame drawn yet, VIDEO is left as it was. The exit code\n"
    "  is 130 after Ctrl-C and 143 after SIGTERM; a second signal stops at once,\n"
    "  keeping nothing. An odd width or height loses its last column or row (the\n"
    "  video needs even sides), which is said once.\n";

// Closing section for render's help; it is the one place that states which option combinations
// make each form.
constexpr const char* RENDER_FORMS =
    "FORMS:\n"
    "  --out PATH --time SECONDS                       one frame\n"
    "  --out PATH --from A --to B --fps N              frames at A + i/N seconds,\n"
    "                                                  up to B, B itself excluded\n"
    "  --contact-sheet PATH --from A --to B --every S  one PNG grid of frames\n"
    "A time or range past the end of the show draws black frames, with a warning.\n";

// Closing section for set's help, giving the words that each of its forms takes.
constexpr const char* SET_FORMS =
    "FORMS:\n"
    "  SHOW NAME.PARAMETER VALUE                     a parameter\n"
    "  SHOW NAME.PARAMETER --key TIME [VALUE] [--move-to TIME] [--tcb T,C,B]\n"
    "                                                a curve key, added when new\n"
    "  SHOW NAME.PARAMETER --delete-key TIME         a curve key deleted\n"
    "  SHOW NAME.PARAMETER [--interpolation KIND] [--before MODE] [--after MODE]\n"
    "                                                a curve's kinds\n"
    "  SHOW --clip NAME [--track N] [--start TIME] [--end TIME]\n"
    "                                                a clip's times\n";

}  // namespace

// The fields come in order: the name, the brief for the usage list, the description for the
// command's help, the rows, two flags, and the closing section or nullptr when there is none. Play
// is the only record with both flags true.
const CommandOptions PLAY_COMMAND = {
    "play",
    "the setup dialog, then the show with its music (the default command)",
    "Shows the setup dialog, then plays the show in sync with its music until the\nmusic ends.",
    PLAY_ROWS,
    true,
    true,
    PLAYER_KEYS,
};

// Render and export set the first flag but not the second.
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
    EXPORT_STOPPING,
};

// Join and the authoring commands below set neither flag and have no closing section, except set.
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

const CommandOptions SET_COMMAND = {
    "set",
    "edit a parameter, curve key or clip time in a show source",
    "Makes one edit in a show source and writes it back into the text, changing\n"
    "only the tokens it concerns: comments, layout, includes and the order of\n"
    "everything else stay. The edited show must compile; a refused edit leaves\n"
    "every file as it was, names the file, line and column, and exits with 1.",
    SET_ROWS,
    false,
    false,
    SET_FORMS,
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

const CommandOptions EDIT_COMMAND = {
    "edit",
    "edit a show source in a window: preview, timeline, graph, parameters",
    "Opens a show source in the editor's window: the show at the playhead with the\n"
    "keys of play, its timeline on the bar and beat grid, the graph of the selected\n"
    "clip and the parameters of the selected operator. Edits show at once and go\n"
    "back into the source's text; Ctrl+S saves, Ctrl+Z and Ctrl+Shift+Z undo and\n"
    "redo.",
    EDIT_ROWS,
    false,
    false,
    nullptr,
};

// The list is a function-local static of pointers, so its order is fixed and it lasts for the
// whole program; the returned span points into it.
std::span<const CommandOptions* const> commandTables() {
    static const CommandOptions* const TABLES[] = {&PLAY_COMMAND, &RENDER_COMMAND, &EXPORT_COMMAND, &JOIN_COMMAND,
                                                   &COMPILE_COMMAND, &DUMP_COMMAND, &INFO_COMMAND,   &SET_COMMAND,
                                                   &TYPES_COMMAND, &EDIT_COMMAND};
    return TABLES;
}

// Pads each name to 10 columns so the briefs line up: "render", at 6 characters, gets 4 spaces.
// The padding relies on names shorter than 10 characters, which every listed name is.
std::string programUsage() {
    std::string out = "usage: tarnwick [COMMAND] [SHOW] [OPTIONS]   (play when no COMMAND is given)\n";
    for (const CommandOptions* command : commandTables()) {
        std::string name = command->command;
        out += "  " + name + std::string(10 - name.size(), ' ') + command->brief + "\n";
    }
    // help and --version are not table commands, so their lines are added by hand in the same
    // 10-column layout.
    out +=
        "  help      print this usage\n"
        "  --version print the program's version\n"
        "A SHOW is a compiled show stream or a show source (text), told apart by content.\n"
        "'tarnwick COMMAND --help' lists the options of a command.\n";
    return out;
}

}  // namespace tarnwick
