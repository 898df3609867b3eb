// StderrCapture: keeps what is written to standard error while it lives, at
// the file descriptor, so that the messages system libraries print on their
// own (the sound server probes of an audio library, a display library's
// warnings) stay out of the program's output. Only for calls on the main
// thread while no other thread of the program writes to standard error.
#pragma once

#include <cstdio>
#include <string>

namespace tarnwick {

class StderrCapture {
public:
    // Standard error goes to a temporary file from here on; when none can
    // be made, nothing is captured.
    StderrCapture();
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts standard error back and returns what was written meanwhile;
    // later calls return nothing.
    std::string finish();

private:
    int savedDescriptor_ = -1;
    std::FILE* capture_ = nullptr;
};

}  // namespace tarnwick
