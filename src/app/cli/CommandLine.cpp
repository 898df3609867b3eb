#include "app/cli/CommandLine.h"

#include "app/cli/CommandTables.h"
#include "app/cli/InfoCommand.h"
#include "app/cli/ShowCommands.h"
#include "app/cli/TypesCommand.h"
#include "app/offscreen/ExportCommand.h"
#include "app/offscreen/JoinCommand.h"
#include "app/offscreen/ProgressLine.h"
#include "authoring/Commands.h"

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

// compile SOURCE -o STREAM [--werror]
int compile(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(COMPILE_COMMAND, args);
    if (!parsed) return usageError(COMPILE_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(COMPILE_COMMAND);
        return 0;
    }
    return report(compileCommand(parsed->text("SOURCE"), parsed->text("-o"), parsed->has("--werror")), out, err);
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
    if (parsed->has("--models")) modelDirectory = parsed->text("--models");
    return report(dumpCommand(parsed->text("SHOW"), sourcePath, modelDirectory), out, err);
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
    if (command == "join") return joinCommand(args.subspan(1), out, err);
    if (command == "--version" || command == "version") {
        out << "tarnwick " << TARNWICK_VERSION << "\n";
        return 0;
    }
    if (command == "help" || command == "--help" || command == "-h") {
        out << programUsage();
        return 0;
    }
    err << "tarnwick: there is no command '" << command << "'\n" << programUsage();
    return 2;
}

int runCommandLine(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runCommand(args, std::cout, std::cerr);
}

}  // namespace tarnwick
