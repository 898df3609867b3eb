// The tarnwick program's command line: playing the show and the commands
// for authors (compiling and dumping show sources).
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tarnwick {

// Runs the command that args name (args excludes the program name) and
// returns the process exit code: 0 on success, 1 when the command failed, 2
// for a command line that could not be understood. Messages for the user go
// to err, command output to out.
int runCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

int runCommandLine(int argc, char** argv);

}  // namespace tarnwick
