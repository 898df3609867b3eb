// CommandRun: runs one tarnwick command line in-process and keeps its exit
// code and both output streams, for the command tests.
#pragma once

#include "app/cli/CommandLine.h"

#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::test {

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

inline CommandRun runTarnwick(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runCommand(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace tarnwick::test
