/*
 * Opens the system GLU once for the process through the dynamic loader and resolves its functions
 * for each GlContext. It also checks a context that has just been made current against
 * GlRequirements and against the frame size requested. samplingAttempts gives the sample counts a
 * window tries, in order.
 */
#include "platform/window/AppWindow.h"

#include "platform/gl/GlRequirements.h"

#include <dlfcn.h>

#include <algorithm>
#include <string>

namespace tarnwick {

namespace {

// The system's GLU, opened with the first context and kept for the process:
// its functions work on whichever context is current. Or why it cannot be
// opened, in the loader's words.
const Expected<void*, Error>& glu() {
    // A function-local static is initialised once, even with several threads. A failure is cached
    // as well, so later calls get the same error without trying to load again.
    static const Expected<void*, Error> library = []() -> Expected<void*, Error> {
        // RTLD_NOW resolves every symbol when the library opens; RTLD_LOCAL keeps them out of the
        // global namespace.
        void* handle = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            return unexpectedError(ErrorKind::NoContext,
                                   std::string("the OpenGL utility library cannot be loaded: ") + dlerror());
        }
        return handle;
    }();
    return library;
}

// This dereferences the handle, so it may only run after glu() succeeded, which loadContext checks
// first.
GlProc gluProcAddress(const char* name) { return reinterpret_cast<GlProc>(dlsym(*glu(), name)); }

}  // namespace

// A request of 8 gives 8, 4, 2, 0; 4 gives 4, 2, 0; 3 gives 3, 2, 0; a request of 0 or less gives
// just 0.
std::vector<int32_t> samplingAttempts(int32_t requested) {
    std::vector<int32_t> attempts;
    if (requested > 0) attempts.push_back(requested);
    for (int32_t step : {4, 2}) {
        if (step < requested) attempts.push_back(step);
    }
    attempts.push_back(0);
    return attempts;
}

// GLU is checked before any GlContext is built. The requirements are checked before the size, so a
// driver that lacks something is reported as such even for a frame that is too large.
Expected<std::unique_ptr<GlContext>, Error> detail::loadContext(GlProcLookup lookup, int32_t width, int32_t height) {
    if (!glu()) return unexpected(glu().error());
    auto context = std::make_unique<GlContext>(lookup, gluProcAddress);
    GlDriverReport report = reportDriver(context->gl);
    if (std::vector<std::string> missing = missingRequirements(report); !missing.empty()) {
        return unexpectedError(ErrorKind::NoContext, describeMissing(report, missing));
    }
    const GlLimits& limits = context->limits;
    // The limits are inclusive: a frame exactly as large as the maximum viewport is accepted.
    if (width <= limits.maxViewportWidth && height <= limits.maxViewportHeight) return context;
    return unexpectedError(ErrorKind::BadWindowSize, "a " + std::to_string(width) + " x " + std::to_string(height) +
                                                         " frame is more than the driver can draw (" +
                                                         std::to_string(limits.maxViewportWidth) + " x " +
                                                         std::to_string(limits.maxViewportHeight) + " at most)");
}

std::vector<uint8_t> AppWindow::readFrame() const { return readBack_->readNow(); }

}  // namespace tarnwick
