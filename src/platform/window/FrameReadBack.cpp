#include "platform/window/FrameReadBack.h"

#include "base/Assert.h"

#include <algorithm>
#include <cstring>
#include <optional>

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

// The frame-buffer bindings the caller had, put back when this goes.
class FramebufferBindings {
public:
    explicit FramebufferBindings(const GlFunctions& gl) : gl_(gl) {
        gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &reading_);
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &drawing_);
        gl.GetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &renderbuffer_);
    }
    ~FramebufferBindings() {
        gl_.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(reading_));
        gl_.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GLuint(drawing_));
        gl_.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, GLuint(renderbuffer_));
    }
    FramebufferBindings(const FramebufferBindings&) = delete;
    FramebufferBindings& operator=(const FramebufferBindings&) = delete;

private:
    const GlFunctions& gl_;
    GLint reading_ = 0;
    GLint drawing_ = 0;
    GLint renderbuffer_ = 0;
};

}  // namespace

FrameReadBack::FrameReadBack(const GlFunctions& gl, int32_t width, int32_t height, int32_t sampling)
    : gl_(gl), width_(width), height_(height), sampling_(sampling) {}

// The entry points of the frame-buffer extension resolve together or not at
// all.
bool FrameReadBack::copiesOnDriver() const { return gl_.BindFramebufferEXT && gl_.BlitFramebufferEXT; }

FrameReadBack::Target FrameReadBack::acquire() {
    if (!spare_.empty()) {
        Target target = spare_.back();
        spare_.pop_back();
        return target;
    }
    FramebufferBindings bindings(gl_);
    Target target;
    gl_.GenRenderbuffersEXT(1, &target.color);
    gl_.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.color);
    gl_.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width_, height_);
    gl_.GenFramebuffersEXT(1, &target.framebuffer);
    gl_.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, target.framebuffer);
    gl_.FramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                   target.color);
    return target;
}

// A multisampled frame buffer is resolved the way presenting resolves it:
// some drivers read one sample per pixel instead (Mesa's off-screen surfaces
// do), which would lose the smoothed edges the screen shows. The copy is
// queued like drawing, so it does not wait for the frame to finish.
void FrameReadBack::copyInto(const Target& target) {
    FramebufferBindings bindings(gl_);
    gl_.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
    gl_.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, target.framebuffer);
    gl_.PushAttrib(GL_PIXEL_MODE_BIT | GL_SCISSOR_BIT);
    gl_.ReadBuffer(GL_BACK);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BlitFramebufferEXT(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.PopAttrib();
}

void FrameReadBack::readFrom(GLuint framebuffer, std::vector<uint8_t>& frame, bool opaque) {
    const GlFunctions& gl = gl_;
    frame.resize(size_t(width_) * size_t(height_) * 4);
    // Only the frame buffer read from is bound: binding it for drawing too
    // would make a software driver wait for every frame still in flight.
    std::optional<FramebufferBindings> bindings;
    if (gl.BindFramebufferEXT) {
        bindings.emplace(gl);
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer);
    }
    // Into memory, whatever pixel-pack buffer the caller has bound.
    const bool packBuffers = gl.BindBufferARB != nullptr;
    GLint boundPackBuffer = 0;
    if (packBuffers) {
        gl.GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &boundPackBuffer);
        gl.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    }
    gl.PushAttrib(GL_PIXEL_MODE_BIT);
    gl.PushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    if (framebuffer == 0) gl.ReadBuffer(GL_BACK);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_PACK_SKIP_ROWS, 0);
    gl.PixelStorei(GL_PACK_SKIP_PIXELS, 0);
    gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    gl.PopClientAttrib();
    gl.PopAttrib();
    if (packBuffers) gl.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GLuint(boundPackBuffer));

    // GL returns the bottom row first. Rows are made opaque while they are
    // in the cache for the swap.
    const size_t rowBytes = size_t(width_) * 4;
    for (int32_t top = 0, bottom = height_ - 1; top <= bottom; ++top, --bottom) {
        uint8_t* upper = frame.data() + rowBytes * size_t(top);
        uint8_t* lower = frame.data() + rowBytes * size_t(bottom);
        if (top < bottom) std::swap_ranges(upper, upper + rowBytes, lower);
        if (opaque) {
            makeOpaque(upper, size_t(width_));
            if (top < bottom) makeOpaque(lower, size_t(width_));
        }
    }
}

std::vector<uint8_t> FrameReadBack::readNow() {
    std::vector<uint8_t> frame;
    if (sampling_ > 0 && copiesOnDriver()) {
        Target target = acquire();
        copyInto(target);
        readFrom(target.framebuffer, frame, false);
        spare_.push_back(target);
    } else {
        readFrom(0, frame, false);
    }
    return frame;
}

void FrameReadBack::request() {
    if (!copiesOnDriver()) {
        pending_.push_back({{}, readNow()});
        return;
    }
    Target target = acquire();
    copyInto(target);
    pending_.push_back({target, {}});
}

void FrameReadBack::take(bool opaque, std::vector<uint8_t>& frame) {
    TARNWICK_ASSERT(!pending_.empty(), "no frame was given to read back");
    Pending oldest = std::move(pending_.front());
    pending_.pop_front();
    if (oldest.target.framebuffer == 0) {
        if (opaque) makeOpaque(oldest.pixels.data(), size_t(width_) * size_t(height_));
        frame = std::move(oldest.pixels);
        return;
    }
    readFrom(oldest.target.framebuffer, frame, opaque);
    spare_.push_back(oldest.target);
}

void FrameReadBack::release() {
    for (const Pending& pending : pending_) {
        if (pending.target.framebuffer != 0) spare_.push_back(pending.target);
    }
    pending_.clear();
    for (const Target& target : spare_) {
        gl_.DeleteFramebuffersEXT(1, &target.framebuffer);
        gl_.DeleteRenderbuffersEXT(1, &target.color);
    }
    spare_.clear();
}

}  // namespace tarnwick
