/*
 * Redirects descriptor 2 into a temporary file and back. The constructor keeps a duplicate of the
 * old descriptor; finish restores it, then reads the file from its start.
 */
#include "base/StderrCapture.h"

#include <cstdio>
#include <unistd.h>

namespace tarnwick {

StderrCapture::StderrCapture() {
    // Flushing first keeps text already buffered for stderr out of the capture.
    std::fflush(stderr);
    capture_ = std::tmpfile();
    if (!capture_) return;
    savedDescriptor_ = dup(STDERR_FILENO);
    // On either failure both handles are released, so finish sees savedDescriptor_ < 0 and returns
    // an empty string.
    if (savedDescriptor_ < 0 || dup2(fileno(capture_), STDERR_FILENO) < 0) {
        if (savedDescriptor_ >= 0) close(savedDescriptor_);
        std::fclose(capture_);
        capture_ = nullptr;
        savedDescriptor_ = -1;
    }
}

std::string StderrCapture::finish() {
    if (savedDescriptor_ < 0) return {};
    // Flushed again so that buffered output reaches the file before the descriptor is switched
    // back.
    std::fflush(stderr);
    dup2(savedDescriptor_, STDERR_FILENO);
    close(savedDescriptor_);
    savedDescriptor_ = -1;
    std::string text;
    char buffer[4096];
    std::rewind(capture_);
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, capture_)) > 0;) text.append(buffer, count);
    std::fclose(capture_);
    capture_ = nullptr;
    return text;
}

}  // namespace tarnwick
