/*
 * Starts a program with posix_spawnp, with its standard input on /dev/null and its output and
 * error on two pipes. Both pipes are collected into a ProgramRun until they close, then the
 * program is reaped for its exit code. lastErrorLine picks the final line out of the collected
 * error text.
 */
#include "app/offscreen/ChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tarnwick {

std::string ProgramRun::lastErrorLine() const {
    // For "a\nfatal\n\n", end lands on the l of fatal and start on the first newline, giving
    // "fatal"; text with no newline is returned whole up to its last visible character.
    size_t end = err.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return {};
    size_t start = err.find_last_of('\n', end);
    return err.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

ProgramRun runProgram(const std::vector<std::string>& args) {
    ProgramRun run;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these pipe ends out of the program except where the dup2 actions place
    // them on its standard output and error.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        run.startFailure = std::strerror(errno);
        return run;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        run.startFailure = std::strerror(errno);
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<std::string> argCopies = args;
    std::vector<char*> argv;
    for (std::string& arg : argCopies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t process = -1;
    int spawned = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends are closed so the reads see end of file once the program closes its
    // copies.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        run.startFailure = std::strerror(spawned);
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }
    // Both outputs are read as they come, so neither fills its pipe while
    // the other is waited on.
    pollfd ends[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(ends, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            char buffer[65536];
            ssize_t n = read(ends[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // A read of 0 means that pipe closed; a failed read also retires the pipe, so the loop
            // ends.
            if (n <= 0) {
                close(ends[i].fd);
                ends[i].fd = -1;
                --open;
                continue;
            }
            sinks[i]->append(buffer, size_t(n));
        }
    }
    for (pollfd& end : ends) {
        if (end.fd >= 0) close(end.fd);
    }
    int status = 0;
    while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal keeps exitCode at -1.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace tarnwick
