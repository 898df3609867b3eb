#include "platform/window/FrameReadBack.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tarnwick {

namespace {

// Sets the alpha byte of count RGBA pixels to 255, four bytes at a time so
// the compiler can vectorise it.
void makeOpaque(uint8_t* pixels, size_t count) {
    const uint8_t alphaBytes[4] = {0, 0, 0, 255};
    uint32_t alpha = 0;
    std::memcpy(&alpha, alphaBytes, 4);
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, pixels + i * 4, 4);
        pixel |= alpha;
        std::memcpy(pixels + i * 4, &pixel, 4);
    }
}

}  // namespace

FrameReadBack::FrameReadBack(const GlFunctions& gl, int32_t width, int32_t height, int32_t sampling)
    : gl_(gl), width_(width), height_(height), sampling_(sampling),
      bufferObjects_(gl.GenBuffersARB && gl.BindBufferARB && gl.BufferDataARB && gl.MapBufferARB &&
                     gl.UnmapBufferARB && gl.DeleteBuffersARB) {}

void FrameReadBack::readInto(GLuint packBuffer, void* target) {
    const GlFunctions& gl = gl_;
    // Read frame buffer 0 whatever the show left bound, with tightly packed
    // rows, and leave the caller's state as it was.
    // The entry points of the frame-buffer extension resolve together or not
    // at all.
    const bool framebufferObjects = gl.BindFramebufferEXT != nullptr;
    GLint boundForReading = 0;
    GLint boundForDrawing = 0;
    GLint boundRenderbuffer = 0;
    GLint boundPackBuffer = 0;
    if (framebufferObjects) {
        gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &boundForReading);
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &boundForDrawing);
        gl.GetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &boundRenderbuffer);
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    if (bufferObjects_) {
        gl.GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &boundPackBuffer);
        gl.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, packBuffer);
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
        if (resolved_ == 0) {
            gl.GenRenderbuffersEXT(1, &resolvedColor_);
            gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, resolvedColor_);
            gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width_, height_);
            gl.GenFramebuffersEXT(1, &resolved_);
            gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, resolved_);
            gl.FramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                          resolvedColor_);
        }
        gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, resolved_);
        gl.Disable(GL_SCISSOR_TEST);
        gl.BlitFramebufferEXT(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, resolved_);
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, target);
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    } else {
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, target);
    }

    gl.PopClientAttrib();
    gl.PopAttrib();
    if (bufferObjects_) gl.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GLuint(boundPackBuffer));
    if (framebufferObjects) {
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(boundForReading));
        gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GLuint(boundForDrawing));
        gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, GLuint(boundRenderbuffer));
    }
}

std::vector<uint8_t> FrameReadBack::readNow() {
    std::vector<uint8_t> pixels(frameBytes());
    readInto(0, pixels.data());
    // GL returns the bottom row first.
    const size_t rowBytes = size_t(width_) * 4;
    for (int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels.data() + rowBytes * size_t(top);
        std::swap_ranges(upper, upper + rowBytes, pixels.data() + rowBytes * size_t(bottom));
    }
    return pixels;
}

void FrameReadBack::request() {
    if (!bufferObjects_) {
        pending_.push_back({0, readNow()});
        return;
    }
    GLuint buffer = 0;
    if (!spare_.empty()) {
        buffer = spare_.back();
        spare_.pop_back();
    } else {
        GLint bound = 0;
        gl_.GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &bound);
        gl_.GenBuffersARB(1, &buffer);
        gl_.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffer);
        gl_.BufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, GLsizeiptrARB(frameBytes()), nullptr, GL_STREAM_READ_ARB);
        gl_.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GLuint(bound));
    }
    readInto(buffer, nullptr);
    pending_.push_back({buffer, {}});
}

void FrameReadBack::take(bool opaque, std::vector<uint8_t>& frame) {
    assert(!pending_.empty());
    Pending oldest = std::move(pending_.front());
    pending_.pop_front();
    if (oldest.buffer == 0) {
        if (opaque) makeOpaque(oldest.pixels.data(), size_t(width_) * size_t(height_));
        frame = std::move(oldest.pixels);
        return;
    }
    GLint bound = 0;
    gl_.GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &bound);
    gl_.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, oldest.buffer);
    const auto* mapped = static_cast<const uint8_t*>(gl_.MapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB));
    frame.resize(frameBytes());
    if (mapped) {
        // Turned top row first while copied, and made opaque while each row
        // is still in the cache.
        const size_t rowBytes = size_t(width_) * 4;
        for (int32_t row = 0; row < height_; ++row) {
            uint8_t* into = frame.data() + rowBytes * size_t(row);
            std::memcpy(into, mapped + rowBytes * size_t(height_ - 1 - row), rowBytes);
            if (opaque) makeOpaque(into, size_t(width_));
        }
        gl_.UnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
    }
    gl_.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GLuint(bound));
    spare_.push_back(oldest.buffer);
}

void FrameReadBack::release() {
    for (const Pending& pending : pending_) {
        if (pending.buffer != 0) spare_.push_back(pending.buffer);
    }
    pending_.clear();
    if (!spare_.empty()) gl_.DeleteBuffersARB(GLsizei(spare_.size()), spare_.data());
    spare_.clear();
    if (resolved_ != 0) {
        gl_.DeleteFramebuffersEXT(1, &resolved_);
        gl_.DeleteRenderbuffersEXT(1, &resolvedColor_);
        resolved_ = 0;
        resolvedColor_ = 0;
    }
}

}  // namespace tarnwick
