/*
 * Dispatches the tarnwick command line. runCommand picks a command by its first word and hands the
 * remaining words to a wrapper. Play, render and export use their own parsers, while compile, dump
 * and edit use the table-driven parseOptions. Each wrapper turns a parse failure into usageError,
 * answers --help, and otherwise calls the command's implementation. runCommandLine adapts
 * runCommand for main and adds a last check that standard output was written in full.
 */
#include "app/cli/CommandLine.h"

#include "platform/audio/Music.h"

#include "app/cli/CommandTables.h"
#include "app/cli/InfoCommand.h"
#include "app/cli/SetCommand.h"
#include "app/cli/ShowCommands.h"
#include "app/cli/TypesCommand.h"
#include "app/editor/EditCommand.h"
#include "app/offscreen/ExportCommand.h"
#include "app/offscreen/JoinCommand.h"
#include "app/offscreen/ProgressLine.h"
#include "authoring/Commands.h"
#include "authoring/ShowFile.h"
#include "base/FileBytes.h"
#include "platform/audio/Music.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

namespace tarnwick {

namespace {

int play(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parsePlayOptions(args);
    if (!parsed) return usageError(PLAY_COMMAND, parsed.error(), err);
    const PlayOptions& options = *parsed;
    if (options.help) {
        out << commandHelp(PLAY_COMMAND);
        return 0;
    }
    return playCommand(options, err);
}

int render(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseRenderOptions(args);
    if (!parsed) return usageError(RENDER_COMMAND, parsed.error(), err);
    const RenderOptions& options = *parsed;
    if (options.help) {
        out << commandHelp(RENDER_COMMAND);
        return 0;
    }
    // The last argument is true only when err is the process's own standard error and that is a
    // terminal; any other stream given to runCommand gets false.
    return renderCommand(options, out, err, &err == &std::cerr && standardErrorIsTerminal());
}

int exportVideo(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseExportOptions(args);
    if (!parsed) return usageError(EXPORT_COMMAND, parsed.error(), err);
    if (parsed->help) {
        out << commandHelp(EXPORT_COMMAND);
        return 0;
    }
    return exportCommand(*parsed, out, err, &err == &std::cerr && standardErrorIsTerminal());
}

// Prints what an authoring command produced and passes on its exit code.
int report(const CommandResult& result, std::ostream& out, std::ostream& err) {
    out << result.output;
    err << result.warnings;
    if (result.error) err << "tarnwick: " << describe(*result.error) << "\n";
    return result.exitCode;
}

// Writing the output would destroy the input before it is read whole (a
// source replaced by its stream, or by its dump without comments), whatever
// path or link names it.
bool refusedAsInput(const std::filesystem::path& input, const std::filesystem::path& output, std::ostream& err) {
    std::error_code unknown;
    // When the comparison itself fails, for instance because output does not exist yet, equivalent
    // returns false and the error is dropped, so a new output path is accepted.
    if (!std::filesystem::equivalent(input, output, unknown)) return false;
    err << "tarnwick: " << output.string() << ": is the input " << input.string()
        << " itself; give another output file\n";
    return true;
}

// compile SOURCE -o STREAM [--werror] [--music FILE]
int compile(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(COMPILE_COMMAND, args);
    if (!parsed) return usageError(COMPILE_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(COMPILE_COMMAND);
        return 0;
    }
    const std::filesystem::path source = parsed->text("SOURCE");
    // Checked before anything is read, so compiling a file onto itself exits with 1 and writes
    // nothing.
    if (refusedAsInput(source, parsed->text("-o"), err)) return 1;
    // An unreadable file is compileCommand's to report.
    if (auto bytes = readFileBytes(source); bytes && detectShowFormat(*bytes) == ShowFormat::Stream) {
        err << "tarnwick: " << source.string()
            << ": is already a compiled show stream; compile takes a text source (dump writes one from a stream)\n";
        return 1;
    }
    std::optional<double> musicSeconds;
    if (parsed->has("--music")) {
        // The track is opened without sound only to learn its length in seconds, which
        // compileCommand uses to warn about clips that start after it.
        auto music = openMusic(parsed->text("--music"), MusicOutput::Silent);
        if (!music) {
            err << "tarnwick: " << describe(music.error()) << "\n";
            return 1;
        }
        musicSeconds = music->clock->bytesToSeconds(music->clock->lengthBytes());
    }
    return report(compileCommand(source, parsed->text("-o"), parsed->has("--werror"), musicSeconds), out, err);
}

// dump SHOW [-o SOURCE] [--models DIR]
int dump(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(DUMP_COMMAND, args);
    if (!parsed) return usageError(DUMP_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(DUMP_COMMAND);
        return 0;
    }
    std::optional<std::filesystem::path> sourcePath, modelDirectory;
    if (parsed->has("-o")) sourcePath = parsed->text("-o");
    // Only an explicit -o can overwrite the show; without it the source goes to standard output.
    if (sourcePath && refusedAsInput(parsed->text("SHOW"), *sourcePath, err)) return 1;
    if (parsed->has("--models")) modelDirectory = parsed->text("--models");
    return report(dumpCommand(parsed->text("SHOW"), sourcePath, modelDirectory), out, err);
}

// edit SHOW [--music FILE] [--no-music]
int edit(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(EDIT_COMMAND, args);
    if (!parsed) return usageError(EDIT_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(EDIT_COMMAND);
        return 0;
    }
    EditOptions options;
    options.show = parsed->text("SHOW");
    if (parsed->has("--music")) options.music = parsed->text("--music");
    options.noMusic = parsed->has("--no-music");
    return editCommand(options, err);
}

}  // namespace

// With no words at all, play runs with empty arguments and therefore with its defaults. Otherwise
// the first word picks the command and the rest become its arguments.
int runCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return play(args, out, err);
    const std::string& command = args[0];
    if (command == "play") return play(args.subspan(1), out, err);
    if (command == "render") return render(args.subspan(1), out, err);
    if (command == "compile") return compile(args.subspan(1), out, err);
    if (command == "dump") return dump(args.subspan(1), out, err);
    // types, info, set and join receive their raw words and handle help and errors themselves.
    if (command == "types") return typesCommand(args.subspan(1), out, err);
    if (command == "info") return infoCommand(args.subspan(1), out, err);
    if (command == "set") return setCommand(args.subspan(1), out, err);
    if (command == "export") return exportVideo(args.subspan(1), out, err);
    if (command == "edit") return edit(args.subspan(1), out, err);
    if (command == "join") return joinCommand(args.subspan(1), out, err);
    if (command == "--version" || command == "version") {
        out << "tarnwick " << TARNWICK_VERSION << "\n";
        return 0;
    }
    if (command == "help" || command == "--help" || command == "-h") {
        out << programUsage();
        return 0;
    }
    err << "tarnwick: there is no command '" << command << "'";
    std::error_code unknown;
    // When the unknown word names an existing file, the message adds the play command line for it.
    if (std::filesystem::is_regular_file(command, unknown)) err << " (to play that show: tarnwick play " << command << ")";
    err << "\n" << programUsage();
    return 2;
}

int runCommandLine(int argc, char** argv) {
    // argv[0], the program name, is left out.
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = runCommand(args, std::cout, std::cerr);
    // What a command printed is its result (a source, a list of files): one
    // that did not reach standard output, a full disk or a closed pipe, is a
    // failure. The stream's error stays set from the first failed write, and
    // the last of it is written only by the flush.
    errno = 0;
    std::cout.flush();
    // A lost write can show up in any of three places, all tested here: fflush's result, the C
    // stream's error flag, and the C++ stream's state.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good();
    if (written) return code;
    // errno was zeroed just before the flushes, so a nonzero value here was set by them and names
    // the reason.
    const int reason = errno;
    std::cerr << "tarnwick: cannot write to standard output";
    if (reason != 0) std::cerr << ": " << std::strerror(reason);
    std::cerr << "\n";
    // A command that already failed keeps its own code; a success becomes 1.
    return code == 0 ? 1 : code;
}

}  // namespace tarnwick
