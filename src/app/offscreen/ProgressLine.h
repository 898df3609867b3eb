// ProgressLine: how far long work has come (frames done of total, frames per
// second, time left), on one line that rewrites itself on a terminal and as
// a few plain lines anywhere else (a log, a pipe).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

namespace tarnwick {

class ProgressLine {
public:
    // Seconds since some fixed point; the steady clock unless a test gives its own.
    using Clock = std::function<double()>;

    ProgressLine(std::ostream& err, bool terminal, std::string what, size_t total, Clock clock = {});

    // done frames of total are finished. A terminal line is redrawn at most
    // a few times a second; plain lines come at every tenth of the work.
    void update(size_t done);
    // The last state, and the line ended.
    void finish(size_t done);

    // "render: 120/600 frames, 24.5 fps, 0:19 left".
    std::string text(size_t done) const;

private:
    std::ostream& err_;
    bool terminal_;
    std::string what_;
    size_t total_;
    Clock clock_;
    double start_;
    double lastShown_ = -1;
    size_t lastTenth_ = 0;
};

// True when standard error is a terminal that a line can be rewritten on.
bool standardErrorIsTerminal();

}  // namespace tarnwick
