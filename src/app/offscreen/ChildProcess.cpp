#include "app/offscreen/ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace tarnwick {

namespace {

// The program's path as execvp would find it, looked up before forking: the
// forked child of a threaded process may only call async-signal-safe
// functions, which the search is not.
std::string findOnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

// In the forked child, before exec: only async-signal-safe calls. A failure
// is sent back through report as its errno.
[[noreturn]] void becomeChild(pid_t parent, int input, int messages, int report, const char* program,
                              char* const* argv) {
    int error = 0;
    // Killed with the thread that forked it; if that ended before this line,
    // the child has been handed to another parent and must not run.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) error = ECHILD;
    if (!error && setpgid(0, 0) != 0) error = errno;
    sigset_t none;
    sigemptyset(&none);
    if (!error) sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!error && (dup2(input, STDIN_FILENO) < 0 || dup2(messages, STDOUT_FILENO) < 0 ||
                   dup2(messages, STDERR_FILENO) < 0))
        error = errno;
    if (!error) {
        execve(program, argv, environ);
        error = errno;
    }
    ssize_t ignored = write(report, &error, sizeof error);
    static_cast<void>(ignored);
    _exit(127);
}

}  // namespace

Expected<std::unique_ptr<ChildProcess>, std::error_code> ChildProcess::start(const std::vector<std::string>& args,
                                                                              int messages) {
    const std::string program = findOnPath(args.at(0));
    if (program.empty()) return unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int inputEnds[2];
    if (pipe2(inputEnds, O_CLOEXEC) != 0) return unexpected(std::error_code(errno, std::generic_category()));
    // Closed by a successful exec; otherwise the child writes its errno.
    int reportEnds[2];
    if (pipe2(reportEnds, O_CLOEXEC) != 0) {
        int error = errno;
        close(inputEnds[0]);
        close(inputEnds[1]);
        return unexpected(std::error_code(error, std::generic_category()));
    }
    const pid_t parent = getpid();
    const pid_t process = fork();
    if (process == 0) becomeChild(parent, inputEnds[0], messages, reportEnds[1], program.c_str(), argv.data());
    int forkError = process < 0 ? errno : 0;
    close(inputEnds[0]);
    close(reportEnds[1]);
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->input_ = inputEnds[1];
    if (process < 0) {
        close(reportEnds[0]);
        return unexpected(std::error_code(forkError, std::generic_category()));
    }
    child->process_ = process;
    // Set from both sides, so that the group exists whichever runs first.
    setpgid(process, process);
    int execError = 0;
    ssize_t got;
    while ((got = read(reportEnds[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    close(reportEnds[0]);
    if (got > 0) return unexpected(std::error_code(execError, std::generic_category()));
    return child;
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (process_ > 0) kill();
}

void ChildProcess::closeInput() {
    if (input_ < 0) return;
    close(input_);
    input_ = -1;
}

bool ChildProcess::wait(const std::function<bool()>& abandon) {
    closeInput();
    if (process_ <= 0) return false;
    int status = 0;
    for (;;) {
        pid_t ended = waitpid(process_, &status, abandon ? WNOHANG : 0);
        if (ended == process_) break;
        if (ended < 0 && errno != EINTR) {
            process_ = -1;
            return false;
        }
        if (abandon && abandon()) {
            kill();
            return false;
        }
        if (abandon && ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    process_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ChildProcess::kill() {
    ::kill(process_, SIGKILL);
    while (waitpid(process_, nullptr, 0) < 0 && errno == EINTR) {
    }
    process_ = -1;
}

}  // namespace tarnwick
