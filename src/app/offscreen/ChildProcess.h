// ChildProcess: another program run beside ours and fed through a pipe (the
// video encoder), which never outlives us and never takes our Ctrl-C.
#pragma once

#include "base/Expected.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace tarnwick {

class ChildProcess {
public:
    // Runs args[0], found on PATH, with args. Its standard input is a pipe
    // that input() writes; its standard output and error go to the file
    // descriptor messages. It gets a process group of its own, so a Ctrl-C
    // at the terminal reaches only us and we decide how it ends; and it is
    // killed when the thread that started it ends, so it cannot run on as an
    // orphan. The error is the reason it could not run (ENOENT: no such
    // program).
    static Expected<std::unique_ptr<ChildProcess>, std::error_code> start(const std::vector<std::string>& args,
                                                                           int messages);
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The write end of its standard input; -1 once closed.
    int input() const { return input_; }
    // Closes its standard input: the child sees the end of its input.
    void closeInput();

    // Closes its input and waits until it exits, polling abandon meanwhile:
    // once that answers true, the child is killed instead. True when it
    // exited by itself with status 0.
    bool wait(const std::function<bool()>& abandon = {});

private:
    ChildProcess() = default;
    void kill();

    pid_t process_ = -1;
    int input_ = -1;
};

}  // namespace tarnwick
