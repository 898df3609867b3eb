#include "app/CommandLine.h"

#include "app/ExportCommand.h"
#include "app/InfoCommand.h"
#include "app/ProgressLine.h"
#include "app/ShowCommands.h"
#include "app/TypesCommand.h"
#include "authoring/Commands.h"

#include <iostream>
#include <optional>
#include <vector>

namespace tarnwick {

namespace {

constexpr const char* USAGE =
    "usage: tarnwick [play [--project SHOW] [--watch] [--start SECONDS] [--music FILE]\n"
    "                      [--no-music] [--allow-silence] [--no-dialog] [SETTINGS]]\n"
    "       tarnwick render [--project SHOW] --out PATH\n"
    "                       (--time SECONDS | --from A --to B --fps N) [SETTINGS]\n"
    "       tarnwick compile SOURCE -o STREAM\n"
    "       tarnwick dump SHOW [-o SOURCE] [--models DIR]\n"
    "       tarnwick export [SHOW] --out VIDEO [--fps N] [--from A --to B] [--crf N]\n"
    "       tarnwick info SHOW\n"
    "       tarnwick types [NAME]\n"
    "       tarnwick help | --version\n"
    "A SHOW is a compiled show stream or a show source (text), told apart by content.\n"
    "'tarnwick COMMAND --help' tells more about a command.\n";

constexpr const char* SETTINGS_HELP =
    "SETTINGS (the setup dialog's choices; its defaults apply):\n"
    "  --width N, --height N   size of the picture in pixels (1024 x 768)\n"
    "  --quality 0..4          Poor, Low, Medium, High, Ultra (2)\n"
    "  --sampling 0|2|4        multisampling of the window and the show's render targets (2)\n"
    "  --aspect RATIO          4:3, 5:4, 16:9 or 16:10 (4:3)\n"
    "  --ms-linear 0|1         filter multisampled targets linearly (1)\n";

// Only play has a display whose mode they choose.
constexpr const char* DISPLAY_HELP =
    "  --fullscreen            switch the display to the picture's size (the default)\n"
    "  --windowed              show the picture in a window instead\n";

constexpr const char* EXPORT_HELP =
    "usage: tarnwick export [SHOW] --out VIDEO [--fps N] [--from A] [--to B] [--crf N]\n"
    "                       [--music FILE | --no-music] [SETTINGS]\n"
    "Draws the show off-screen, as render does, and encodes it with its music as\n"
    "an H.264 video (AAC sound) through the ffmpeg program. SHOW is a compiled\n"
    "stream or a text source (the built-in show when left out).\n"
    "  --out VIDEO     the video file: .mp4, .mkv or .mov\n"
    "  --fps N         frames per second (25)\n"
    "  --from A, --to B  the part of the show in seconds (from 0 to the end of\n"
    "                  the last clip): frames at A + i/N, B itself excluded, as\n"
    "                  render draws them\n"
    "  --crf N         H.264 quality, 0 (lossless) to 51 (worst); 18 looks like\n"
    "                  the original\n"
    "  --music FILE    the music track (Tarnwick.ogg in the current directory)\n"
    "  --no-music      a silent video\n";

constexpr const char* PLAY_HELP =
    "usage: tarnwick play [--project SHOW] [--watch] [--start SECONDS] [--music FILE]\n"
    "                     [--no-music] [--allow-silence] [--no-dialog] [SETTINGS]\n"
    "Shows the setup dialog, then plays the show in sync with its music until the\n"
    "music ends.\n"
    "  --project SHOW    play this show instead of the built-in one: a compiled\n"
    "                    stream, or a source, which is compiled first\n"
    "  --watch           whenever the show's file or a file it names changes,\n"
    "                    compile it again and go on with the new version at the\n"
    "                    same time; a version that fails leaves the last good one\n"
    "                    playing and shows the error until it is fixed\n"
    "  --start SECONDS   start playing there\n"
    "  --music FILE      the music track (Tarnwick.ogg in the current directory)\n"
    "  --no-music        play without music, on a silent clock that runs to the\n"
    "                    end of the timeline's last clip (at most an hour)\n"
    "  --allow-silence   the same when the track is missing\n"
    "  --no-dialog       start at once with the settings given (or the defaults);\n"
    "                    any settings option also skips the dialog\n"
    "KEYS while playing:\n"
    "  Space             pause and resume\n"
    "  Left, Right       back and forward 1 s (with Shift: 10 s)\n"
    "  Home              to the start\n"
    "  [  ]              start and end of a range that plays in a loop\n"
    "  \\                 clear the loop range\n"
    "  F                 show or hide the show time, frame time and frame rate\n"
    "  Escape            quit (so does closing the window)\n";

constexpr const char* RENDER_HELP =
    "usage: tarnwick render [--project SHOW] --out PATH\n"
    "                       (--time SECONDS | --from A --to B --fps N) [SETTINGS]\n"
    "       tarnwick render [--project SHOW] --contact-sheet PATH\n"
    "                       --from A --to B --every S [SETTINGS]\n"
    "Draws frames of the show off-screen, without a display, and writes them as\n"
    "PNG files. Frames are drawn in time order after loading, as playing would.\n"
    "  --project SHOW    render this show (a compiled stream or a source)\n"
    "                    instead of the built-in one\n"
    "  --out PATH        the PNG file; for a range of frames each file gets its\n"
    "                    frame number before the extension (shot-0000.png, ...)\n"
    "  --time SECONDS    one frame at this show time\n"
    "  --from A --to B --fps N\n"
    "                    frames at A + i/N seconds up to B, B itself excluded\n"
    "                    (the frames export draws)\n"
    "  --contact-sheet PATH --from A --to B --every S\n"
    "                    one PNG grid of the frames every S seconds from A to B,\n"
    "                    each labelled with its time\n";

int usageError(const std::string& message, std::ostream& err);

int play(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parsePlayOptions(args);
    if (!parsed) return usageError(parsed.error().message, err);
    const PlayOptions& options = *parsed;
    if (options.help) {
        out << PLAY_HELP << SETTINGS_HELP << DISPLAY_HELP;
        return 0;
    }
    return playCommand(options, err);
}

int render(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseRenderOptions(args);
    if (!parsed) return usageError(parsed.error().message, err);
    const RenderOptions& options = *parsed;
    if (options.help) {
        out << RENDER_HELP << SETTINGS_HELP;
        return 0;
    }
    return renderCommand(options, out, err, &err == &std::cerr && standardErrorIsTerminal());
}

int exportVideo(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseExportOptions(args);
    if (!parsed) return usageError(parsed.error().message, err);
    if (parsed->help) {
        out << EXPORT_HELP << SETTINGS_HELP;
        return 0;
    }
    return exportCommand(*parsed, out, err, &err == &std::cerr && standardErrorIsTerminal());
}

// Prints what an authoring command produced and passes on its exit code.
int report(const CommandResult& result, std::ostream& out, std::ostream& err) {
    out << result.output;
    err << result.warnings;
    if (!result.error.empty()) err << "tarnwick: " << result.error << "\n";
    return result.exitCode;
}

int usageError(const std::string& message, std::ostream& err) {
    err << "tarnwick: " << message << "\n" << USAGE;
    return 2;
}

constexpr const char* COMPILE_HELP =
    "usage: tarnwick compile SOURCE -o STREAM [--werror]\n"
    "Compiles a show written in the text format into a show stream. Errors name\n"
    "the file, line and column. Warnings (legal but surely not meant: an input the\n"
    "operator ignores, curve keys out of order, a clip that ends before it starts,\n"
    "a missing font, a text off its canvas) name them too and leave the exit code\n"
    "at 0; --werror makes them errors.\n";

constexpr const char* DUMP_HELP =
    "usage: tarnwick dump SHOW [-o SOURCE] [--models DIR]\n"
    "Writes a show stream (or a source, compiled first) as text-format source, to\n"
    "SOURCE (its pictures as PNG files next to it) or to standard output\n"
    "(pictures inline).\n"
    "  --models DIR  also write every external mesh as DIR/model-N.obj; the\n"
    "                source keeps them as mesh records\n";

bool asksForHelp(std::span<const std::string> args) {
    return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
}

// One input file and an optional -o FILE, in either order.
struct InputAndOutput {
    std::string input;
    std::optional<std::string> output;
};

std::optional<InputAndOutput> inputAndOutput(std::span<const std::string> args) {
    InputAndOutput parsed;
    bool inputGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--out") && i + 1 < args.size() && !parsed.output) {
            parsed.output = args[++i];
        } else if (!inputGiven && !args[i].starts_with("-")) {
            parsed.input = args[i];
            inputGiven = true;
        } else {
            return std::nullopt;
        }
    }
    if (!inputGiven) return std::nullopt;
    return parsed;
}

// compile SOURCE -o STREAM
int compile(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (asksForHelp(args)) {
        out << COMPILE_HELP;
        return 0;
    }
    std::vector<std::string> rest;
    bool werror = false;
    for (const std::string& arg : args) {
        if (arg == "--werror") {
            werror = true;
        } else {
            rest.push_back(arg);
        }
    }
    std::optional<InputAndOutput> files = inputAndOutput(rest);
    if (!files || !files->output) return usageError("compile needs SOURCE -o STREAM", err);
    return report(compileCommand(files->input, *files->output, werror), out, err);
}

// dump SHOW [-o SOURCE] [--models DIR], in any order
int dump(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (asksForHelp(args)) {
        out << DUMP_HELP;
        return 0;
    }
    std::vector<std::string> rest;
    std::optional<std::filesystem::path> modelDirectory;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--models" && i + 1 < args.size() && !modelDirectory) {
            modelDirectory = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    std::optional<InputAndOutput> files = inputAndOutput(rest);
    if (!files) return usageError("dump needs SHOW [-o SOURCE] [--models DIR]", err);
    std::optional<std::filesystem::path> sourcePath;
    if (files->output) sourcePath = *files->output;
    return report(dumpCommand(files->input, sourcePath, modelDirectory), out, err);
}

}  // namespace

int runCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return play(args, out, err);
    const std::string& command = args[0];
    if (command == "play") return play(args.subspan(1), out, err);
    if (command == "render") return render(args.subspan(1), out, err);
    if (command == "compile") return compile(args.subspan(1), out, err);
    if (command == "dump") return dump(args.subspan(1), out, err);
    if (command == "types") return typesCommand(args.subspan(1), out, err);
    if (command == "info") return infoCommand(args.subspan(1), out, err);
    if (command == "export") return exportVideo(args.subspan(1), out, err);
    if (command == "--version" || command == "version") {
        out << "tarnwick " << TARNWICK_VERSION << "\n";
        return 0;
    }
    if (command == "help" || command == "--help" || command == "-h") {
        out << USAGE;
        return 0;
    }
    return usageError("unknown command '" + command + "'", err);
}

int runCommandLine(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runCommand(args, std::cout, std::cerr);
}

}  // namespace tarnwick
