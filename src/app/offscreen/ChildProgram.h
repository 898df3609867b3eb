// ChildProgram: another program run to its end with its output kept, for
// the tools join asks about and hands work to (ffprobe, ffmpeg).
#pragma once

#include <string>
#include <vector>

namespace tarnwick {

struct ProgramRun {
    // Why the program could not start (strerror's text); empty when it ran.
    std::string startFailure;
    // Its exit code; -1 when it did not start or a signal ended it.
    int exitCode = -1;
    std::string out;
    std::string err;

    bool succeeded() const { return startFailure.empty() && exitCode == 0; }
    // The last non-empty line of its standard error, which names the fault.
    std::string lastErrorLine() const;
};

// Runs args[0], found on PATH, with args, standard input closed, and waits
// for it.
ProgramRun runProgram(const std::vector<std::string>& args);

}  // namespace tarnwick
