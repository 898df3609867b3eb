// ProgramResult: runs the built tarnwick program as a separate process, in a
// folder of the test's choosing, and keeps its exit code and both outputs.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::test {

struct ProgramResult {
    int code;
    std::string out;
    std::string err;
};

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Standard output goes to stdoutPath when given (/dev/full, say); out is
// then empty.
inline ProgramResult runProgram(const std::vector<std::string>& args, const std::filesystem::path& folder,
                             const std::string& stdoutPath = {}) {
    const std::filesystem::path outPath = folder / ".program-out", errPath = folder / ".program-err";
    std::vector<char*> argv;
    std::string program = TARNWICK_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string outFile = stdoutPath.empty() ? outPath.string() : stdoutPath;
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramResult run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), {}, fileText(errPath)};
    if (stdoutPath.empty()) run.out = fileText(outPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace tarnwick::test
