// ProgramRun: the built tarnwick program run as a process of its own, as a
// shell or a service manager starts it, so a test can send it signals and
// run two at once. Its standard error is read as it comes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tarnwick::test {

class ProgramRun {
public:
    // path, when given, replaces the PATH the program searches.
    explicit ProgramRun(const std::vector<std::string>& args, const char* path = nullptr) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        std::vector<std::string> copies = args;
        copies.insert(copies.begin(), TARNWICK_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            if (!path || !std::string(*variable).starts_with("PATH=")) variables.push_back(*variable);
        }
        if (path) variables.push_back(std::string("PATH=") + path);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, TARNWICK_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        errors_ = ends[0];
    }
    ~ProgramRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (errors_ >= 0) close(errors_);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t pid() const { return pid_; }
    // Sends a signal to the program alone; never to a group or to every
    // process, which a pid of 0 or -1 would mean.
    void signal(int number) const {
        if (pid_ > 0) kill(pid_, number);
    }
    // Standard error so far.
    const std::string& err() const { return err_; }

    // Reads standard error until text appears in it; false when it ends or
    // a minute passes first.
    bool waitFor(const std::string& text) {
        for (int waited = 0; err_.find(text) == std::string::npos; ++waited) {
            if (waited == 600 || !readSome(100)) return false;
        }
        return true;
    }

    // The processes it started that are still running.
    std::vector<pid_t> children() const {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            FILE* file = std::fopen((entry.path() / "stat").c_str(), "r");
            if (!file) continue;
            // pid (command) state parent ...: the command may hold spaces.
            char text[512] = {};
            size_t got = std::fread(text, 1, sizeof text - 1, file);
            std::fclose(file);
            std::string stat(text, got);
            size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            int parent = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) == 1 && parent == pid_)
                found.push_back(pid_t(std::stoi(name)));
        }
        return found;
    }

    // Whether a process runs: it exists and is not a zombie left for a
    // parent to reap.
    static bool running(pid_t process) {
        FILE* file = std::fopen(("/proc/" + std::to_string(process) + "/stat").c_str(), "r");
        if (!file) return false;
        char text[512] = {};
        size_t got = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        std::string stat(text, got);
        size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }

    // Waits for the end and reads the rest of standard error. The exit code;
    // minus the signal's number when a signal ended it.
    int wait() {
        while (readSome(-1)) {
        }
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    // Reads what standard error has within the time; false at its end.
    bool readSome(int milliseconds) {
        pollfd ready{errors_, POLLIN, 0};
        int polled = poll(&ready, 1, milliseconds);
        if (polled == 0) return true;
        if (polled < 0) return errno == EINTR;
        char buffer[4096];
        ssize_t got = read(errors_, buffer, sizeof buffer);
        if (got <= 0) return false;
        err_.append(buffer, size_t(got));
        return true;
    }

    pid_t pid_ = -1;
    int errors_ = -1;
    std::string err_;
};

}  // namespace tarnwick::test
