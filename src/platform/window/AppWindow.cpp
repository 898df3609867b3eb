#include "platform/window/AppWindow.h"

#include "platform/gl/GlFunctions.h"

#include <algorithm>
#include <string>

namespace tarnwick {

std::vector<int32_t> samplingAttempts(int32_t requested) {
    std::vector<int32_t> attempts;
    if (requested > 0) attempts.push_back(requested);
    for (int32_t step : {4, 2}) {
        if (step < requested) attempts.push_back(step);
    }
    attempts.push_back(0);
    return attempts;
}

std::optional<std::string> detail::frameTooLarge(int32_t width, int32_t height) {
    GLint largest[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    if (width <= largest[0] && height <= largest[1]) return std::nullopt;
    return "a " + std::to_string(width) + " x " + std::to_string(height) + " frame is more than the driver can draw (" +
           std::to_string(largest[0]) + " x " + std::to_string(largest[1]) + " at most)";
}

std::vector<uint8_t> AppWindow::readFrame() const {
    const size_t rowBytes = size_t(width_) * 4;
    std::vector<uint8_t> pixels(rowBytes * size_t(height_));

    // Read frame buffer 0 whatever the show left bound, with tightly packed
    // rows, and leave the caller's state as it was.
    // The entry points of the frame-buffer extension resolve together or not
    // at all.
    const bool framebufferObjects = gl.glBindFramebufferEXT != nullptr;
    GLint boundForReading = 0;
    GLint boundForDrawing = 0;
    GLint boundRenderbuffer = 0;
    if (framebufferObjects) {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &boundForReading);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &boundForDrawing);
        glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &boundRenderbuffer);
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    glPushAttrib(GL_PIXEL_MODE_BIT | GL_SCISSOR_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);

    // A multisampled frame buffer is resolved the way presenting resolves
    // it: some drivers read one sample per pixel instead (Mesa's off-screen
    // surfaces do), which would lose the smoothed edges the screen shows.
    if (sampling_ > 0 && framebufferObjects && gl.glBlitFramebufferEXT) {
        GLuint resolved = 0;
        GLuint resolvedColor = 0;
        gl.glGenRenderbuffersEXT(1, &resolvedColor);
        gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, resolvedColor);
        gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width_, height_);
        gl.glGenFramebuffersEXT(1, &resolved);
        gl.glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, resolved);
        gl.glFramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                        resolvedColor);
        glDisable(GL_SCISSOR_TEST);
        gl.glBlitFramebufferEXT(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, resolved);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl.glDeleteFramebuffersEXT(1, &resolved);
        gl.glDeleteRenderbuffersEXT(1, &resolvedColor);
    } else {
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    glPopClientAttrib();
    glPopAttrib();
    if (framebufferObjects) {
        gl.glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(boundForReading));
        gl.glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GLuint(boundForDrawing));
        gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, GLuint(boundRenderbuffer));
    }

    // GL returns the bottom row first.
    for (int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels.data() + rowBytes * size_t(top);
        std::swap_ranges(upper, upper + rowBytes, pixels.data() + rowBytes * size_t(bottom));
    }
    return pixels;
}

}  // namespace tarnwick
