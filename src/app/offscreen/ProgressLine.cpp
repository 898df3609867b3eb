/*
 * Formats and paces progress reports. text builds the line from the frames done, the rate since
 * construction and the time left at that rate. update decides when to print. On a terminal it
 * prints at most once a quarter second, rewriting in place with a carriage return and
 * erase-to-end. Elsewhere it prints once per new tenth of the total. finish always prints and ends
 * the line.
 */
#include "app/offscreen/ProgressLine.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ostream>

namespace tarnwick {

namespace {

constexpr double REDRAW_SECONDS = 0.25;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string minutesAndSeconds(double seconds) {
    // Rounded up, so 0.4 s left shows "0:01" rather than "0:00".
    long whole = long(std::ceil(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, bool terminal, std::string what, size_t total, Clock clock)
    : err_(err), terminal_(terminal), what_(std::move(what)), total_(total), clock_(clock ? clock : steadySeconds),
      start_(clock_()) {}

std::string ProgressLine::text(size_t done) const {
    double elapsed = clock_() - start_;
    std::string line = what_ + ": " + std::to_string(done) + "/" + std::to_string(total_) + " frames";
    if (done == 0 || elapsed <= 0) return line;
    double rate = double(done) / elapsed;
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.1f", rate);
    line += std::string(", ") + fps + " fps";
    // For example, 120 of 600 frames after 4.9 s gives 24.5 fps; 480 / 24.5 is 19.6 s, shown as
    // "0:20".
    if (done < total_) line += ", " + minutesAndSeconds(double(total_ - done) / rate) + " left";
    return line;
}

void ProgressLine::update(size_t done) {
    if (terminal_) {
        double now = clock_();
        if (lastShown_ >= 0 && now - lastShown_ < REDRAW_SECONDS) return;
        lastShown_ = now;
        err_ << "\r" << text(done) << "\x1b[K" << std::flush;
        return;
    }
    // For example, total 600 and done 130 give tenth 2. A zero total counts as complete, and
    // nothing prints once done reaches total, which leaves the last line to finish.
    size_t tenth = total_ ? done * 10 / total_ : 10;
    if (tenth <= lastTenth_ || done >= total_) return;
    lastTenth_ = tenth;
    err_ << text(done) << "\n";
}

void ProgressLine::finish(size_t done) {
    if (terminal_) err_ << "\r";
    err_ << text(done) << (terminal_ ? "\x1b[K\n" : "\n") << std::flush;
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace tarnwick
