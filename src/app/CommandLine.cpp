#include "app/CommandLine.h"

#include "authoring/Commands.h"

#include <iostream>
#include <optional>
#include <vector>

namespace tarnwick {

namespace {

constexpr const char* USAGE =
    "usage: tarnwick [play]\n"
    "       tarnwick compile SOURCE -o STREAM\n"
    "       tarnwick dump STREAM [-o SOURCE]\n"
    "       tarnwick help\n";

int play(std::ostream& err) {
    err << "tarnwick: there is no player yet: this version reads, compiles and dumps shows\n"
           "(try 'tarnwick help').\n";
    return 1;
}

// Prints what an authoring command produced and passes on its exit code.
int report(const CommandResult& result, std::ostream& out, std::ostream& err) {
    out << result.output;
    if (!result.error.empty()) err << "tarnwick: " << result.error << "\n";
    return result.exitCode;
}

int usageError(const std::string& message, std::ostream& err) {
    err << "tarnwick: " << message << "\n" << USAGE;
    return 2;
}

// compile SOURCE -o STREAM
int compile(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.size() != 3 || args[1] != "-o") return usageError("compile needs SOURCE -o STREAM", err);
    return report(compileCommand(args[0], args[2]), out, err);
}

// dump STREAM [-o SOURCE]
int dump(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<std::filesystem::path> sourcePath;
    if (args.size() == 3 && args[1] == "-o") {
        sourcePath = args[2];
    } else if (args.size() != 1) {
        return usageError("dump needs STREAM [-o SOURCE]", err);
    }
    return report(dumpCommand(args[0], sourcePath), out, err);
}

}  // namespace

int runCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "play") return play(err);
    const std::string& command = args[0];
    if (command == "compile") return compile(args.subspan(1), out, err);
    if (command == "dump") return dump(args.subspan(1), out, err);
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
