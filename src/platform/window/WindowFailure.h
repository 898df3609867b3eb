// WindowFailure: why a window (the show's, or the setup dialog's) did not
// open, shared so that callers tell a missing display from a broken driver
// the same way for both.
#pragma once

#include "base/Expected.h"

#include <string>
#include <utility>

namespace tarnwick {

enum class WindowError {
    // No display server (or no EGL surfaceless platform for off-screen
    // rendering) to open on.
    NoDisplay,
    // The display is there, but no OpenGL context of the kind the window
    // needs could be created.
    NoContext,
    // Width or height not positive, or more than the driver can draw.
    BadSize,
};

struct WindowFailure {
    WindowError kind;
    std::string message;
};

inline Unexpected<WindowFailure> windowFailure(WindowError kind, std::string message) {
    return unexpected(WindowFailure{kind, std::move(message)});
}

}  // namespace tarnwick
