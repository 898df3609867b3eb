#include "platform/window/AppWindow.h"

#include <dlfcn.h>

#include <algorithm>
#include <string>

namespace tarnwick {

namespace {

// The system's GLU, opened with the first context and kept for the process:
// its functions work on whichever context is current. Or why it cannot be
// opened, in the loader's words.
const Expected<void*, std::string>& glu() {
    static const Expected<void*, std::string> library = []() -> Expected<void*, std::string> {
        void* handle = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return unexpected(std::string(dlerror()));
        return handle;
    }();
    return library;
}

GlProc gluProcAddress(const char* name) { return reinterpret_cast<GlProc>(dlsym(*glu(), name)); }

}  // namespace

std::vector<int32_t> samplingAttempts(int32_t requested) {
    std::vector<int32_t> attempts;
    if (requested > 0) attempts.push_back(requested);
    for (int32_t step : {4, 2}) {
        if (step < requested) attempts.push_back(step);
    }
    attempts.push_back(0);
    return attempts;
}

Expected<std::unique_ptr<GlContext>, WindowFailure> detail::loadContext(GlProcLookup lookup, int32_t width,
                                                                        int32_t height) {
    if (!glu()) {
        return unexpected(
            WindowFailure{WindowError::NoContext, "the OpenGL utility library cannot be loaded: " + glu().error()});
    }
    auto context = std::make_unique<GlContext>(lookup, gluProcAddress);
    const GlLimits& limits = context->limits;
    if (width <= limits.maxViewportWidth && height <= limits.maxViewportHeight) return context;
    return unexpected(WindowFailure{
        WindowError::BadSize,
        "a " + std::to_string(width) + " x " + std::to_string(height) + " frame is more than the driver can draw (" +
            std::to_string(limits.maxViewportWidth) + " x " + std::to_string(limits.maxViewportHeight) + " at most)"});
}

std::vector<uint8_t> AppWindow::readFrame() const {
    const size_t rowBytes = size_t(width_) * 4;
    std::vector<uint8_t> pixels(rowBytes * size_t(height_));
    const GlFunctions& gl = context_->gl;

    // Read frame buffer 0 whatever the show left bound, with tightly packed
    // rows, and leave the caller's state as it was.
    // The entry points of the frame-buffer extension resolve together or not
    // at all.
    const bool framebufferObjects = gl.BindFramebufferEXT != nullptr;
    GLint boundForReading = 0;
    GLint boundForDrawing = 0;
    GLint boundRenderbuffer = 0;
    if (framebufferObjects) {
        gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &boundForReading);
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &boundForDrawing);
        gl.GetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &boundRenderbuffer);
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    gl.PushAttrib(GL_PIXEL_MODE_BIT | GL_SCISSOR_BIT);
    gl.PushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    gl.ReadBuffer(GL_BACK);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_PACK_SKIP_ROWS, 0);
    gl.PixelStorei(GL_PACK_SKIP_PIXELS, 0);

    // A multisampled frame buffer is resolved the way presenting resolves
    // it: some drivers read one sample per pixel instead (Mesa's off-screen
    // surfaces do), which would lose the smoothed edges the screen shows.
    if (sampling_ > 0 && framebufferObjects && gl.BlitFramebufferEXT) {
        GLuint resolved = 0;
        GLuint resolvedColor = 0;
        gl.GenRenderbuffersEXT(1, &resolvedColor);
        gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, resolvedColor);
        gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width_, height_);
        gl.GenFramebuffersEXT(1, &resolved);
        gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, resolved);
        gl.FramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                      resolvedColor);
        gl.Disable(GL_SCISSOR_TEST);
        gl.BlitFramebufferEXT(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, resolved);
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl.DeleteFramebuffersEXT(1, &resolved);
        gl.DeleteRenderbuffersEXT(1, &resolvedColor);
    } else {
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    gl.PopClientAttrib();
    gl.PopAttrib();
    if (framebufferObjects) {
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(boundForReading));
        gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GLuint(boundForDrawing));
        gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, GLuint(boundRenderbuffer));
    }

    // GL returns the bottom row first.
    for (int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels.data() + rowBytes * size_t(top);
        std::swap_ranges(upper, upper + rowBytes, pixels.data() + rowBytes * size_t(bottom));
    }
    return pixels;
}

}  // namespace tarnwick
