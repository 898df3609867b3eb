#include "render/RenderTexture.h"

#include "render/RenderContext.h"
#include "render/RenderTarget.h"

#include <algorithm>

namespace tarnwick {

namespace {

// One depth format for the multisampled buffer and the texture it resolves
// to: a blit refuses depth between different formats, and with it the colour.
// An unsized format leaves the choice to the driver, which may pick two.
constexpr GLint DEPTH_FORMAT = GL_DEPTH_COMPONENT24;

GLuint newTexture(const GlFunctions& gl) {
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    return name;
}

void setFilters(const GlFunctions& gl, GLint filter) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

GLuint newColorTexture(const GlFunctions& gl, TextureSize size, GLint filter) {
    GLuint name = newTexture(gl);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setFilters(gl, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// Depth read back as luminance, so effects can sample it like a colour.
GLuint newDepthTexture(const GlFunctions& gl, TextureSize size, GLint filter) {
    GLuint name = newTexture(gl);
    gl.TexImage2D(GL_TEXTURE_2D, 0, DEPTH_FORMAT, size.width, size.height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                  nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    setFilters(gl, filter);
    return name;
}

GLuint newMultisampleBuffer(const GlFunctions& gl, GLsizei samples, GLenum format, TextureSize size) {
    GLuint name = 0;
    gl.GenRenderbuffersEXT(1, &name);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, format, size.width, size.height);
    return name;
}

GLuint newFramebuffer(const GlFunctions& gl) {
    GLuint name = 0;
    gl.GenFramebuffersEXT(1, &name);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    return name;
}

}  // namespace

RenderTexture::RenderTexture(TextureSize size, int32_t useCount, bool hasDepth, bool multisampleSupported)
    : useCount(useCount), gl_(currentGl()), multisampleSupported_(multisampleSupported), width_(size.width),
      height_(size.height), hasDepth_(hasDepth) {
    createObjects();
}

TextureSize RenderTexture::scaledSize() const {
    return {int32_t(float(width_) * scale), int32_t(float(height_) * scale)};
}

void RenderTexture::configure(int32_t samples, bool linearFilter) {
    if (samples == samples_ && linearFilter == linearFilter_) return;
    samples_ = samples;
    linearFilter_ = linearFilter;
    deleteObjects();
    createObjects();
}

void RenderTexture::createObjects() {
    if (isMultisampled()) {
        createMultisampled();
    } else {
        createPlain();
    }
}

// The plain colour texture filters linearly whatever linearFilter says; the
// depth texture is attached when the frame buffer is bound.
void RenderTexture::createPlain() {
    TextureSize size{width_, height_};
    colorTexture_ = newColorTexture(gl_, size, GL_LINEAR);
    if (hasDepth_) depthTexture_ = newDepthTexture(gl_, size, GL_NEAREST);
    framebuffer_ = newFramebuffer(gl_);
    gl_.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colorTexture_, 0);
}

int64_t RenderTexture::bytesFor(TextureSize size, bool hasDepth, int32_t samples) {
    return int64_t(size.width) * size.height * (hasDepth ? 8 : 4) * (1 + int64_t(std::max(samples, 0)));
}

// A count beyond the driver's limit would leave the buffers without storage
// and every frame black; the most it offers is the closest.
int32_t RenderTexture::clampedSamples() const {
    return std::min<int32_t>(samples_, GlContext::current().limits.maxSamples);
}

void RenderTexture::createMultisampled() {
    TextureSize size = scaledSize();
    GLsizei samples = clampedSamples();
    multisampleColorBuffer_ = newMultisampleBuffer(gl_, samples, GL_RGBA8, size);
    if (hasDepth_) multisampleDepthBuffer_ = newMultisampleBuffer(gl_, samples, DEPTH_FORMAT, size);
    multisampleFramebuffer_ = newFramebuffer(gl_);
    gl_.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                   multisampleColorBuffer_);
    if (hasDepth_) {
        gl_.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                       multisampleDepthBuffer_);
    }
    GLint filter = linearFilter_ ? GL_LINEAR : GL_NEAREST;
    colorTexture_ = newColorTexture(gl_, size, filter);
    if (hasDepth_) depthTexture_ = newDepthTexture(gl_, size, filter);
    framebuffer_ = newFramebuffer(gl_);
    gl_.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colorTexture_, 0);
    if (hasDepth_) {
        gl_.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_, 0);
    }
}

// Every name is deleted whichever path made it (GL ignores 0), so switching
// from multisampled to plain leaves no buffers behind.
void RenderTexture::deleteObjects() {
    gl_.DeleteFramebuffersEXT(1, &framebuffer_);
    gl_.DeleteTextures(1, &colorTexture_);
    gl_.DeleteRenderbuffersEXT(1, &multisampleDepthBuffer_);
    gl_.DeleteTextures(1, &depthTexture_);
    gl_.DeleteFramebuffersEXT(1, &multisampleFramebuffer_);
    gl_.DeleteRenderbuffersEXT(1, &multisampleColorBuffer_);
    framebuffer_ = colorTexture_ = multisampleDepthBuffer_ = depthTexture_ = 0;
    multisampleFramebuffer_ = multisampleColorBuffer_ = 0;
}

void RenderTexture::bind() {
    if (!gl_.IsFramebufferEXT(framebuffer_)) {
        deleteObjects();
        createObjects();
    }
    if (isMultisampled()) {
        TextureSize size = scaledSize();
        gl_.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, multisampleFramebuffer_);
        gl_.Viewport(0, 0, size.width, size.height);
        gl_.Enable(GL_MULTISAMPLE);
        return;
    }
    gl_.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    if (hasDepth_) {
        gl_.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_, 0);
    }
    gl_.Viewport(0, 0, width_, height_);
}

void RenderTexture::resolve() {
    if (isMultisampled()) {
        gl_.Disable(GL_MULTISAMPLE);
        if (gl_.IsFramebufferEXT(multisampleFramebuffer_) && gl_.IsFramebufferEXT(framebuffer_)) {
            TextureSize size = scaledSize();
            GLbitfield mask = hasDepth_ ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
            gl_.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, multisampleFramebuffer_);
            gl_.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer_);
            gl_.BlitFramebufferEXT(0, 0, size.width, size.height, 0, 0, size.width, size.height, mask, GL_NEAREST);
        }
    }
    RenderContext::current().currentTarget.restore();
}

RenderTexturePool::~RenderTexturePool() {
    for (RenderTexture* texture : textures) delete texture;
}

RenderTexture* RenderTexturePool::acquire(TextureSize size, bool hasDepth) {
    for (RenderTexture* texture : textures) {
        if (texture->useCount == 0 && texture->size() == size) {
            ++texture->useCount;
            texture->lastAcquired = frame_;
            return texture;
        }
    }
    const GlLimits& limits = RenderContext::current().limits();
    const GLint largest = limits.maxTextureSize;
    if (size.width <= 0 || size.height <= 0 || size.width > largest || size.height > largest) return nullptr;
    if (!makeRoom(RenderTexture::bytesFor(size, hasDepth, 0))) return nullptr;
    auto* texture = new RenderTexture(size, 1, hasDepth, limits.multisampleSupported);
    texture->lastAcquired = frame_;
    textures.append(texture);
    return texture;
}

int64_t RenderTexturePool::heldBytes() const {
    int64_t total = 0;
    for (const RenderTexture* texture : textures) total += texture->bytes();
    return total;
}

bool RenderTexturePool::makeRoom(int64_t extra) {
    if (heldBytes() + extra > MAX_BYTES) deleteReleased();
    return heldBytes() + extra <= MAX_BYTES;
}

bool RenderTexturePool::configure(RenderTexture& texture, int32_t samples, bool linearFilter) {
    const int64_t wanted =
        RenderTexture::bytesFor(texture.size(), texture.hasDepth(),
                                texture.multisampleSupported() && samples > 0
                                    ? std::min<int32_t>(samples, RenderContext::current().limits().maxSamples)
                                    : 0);
    const bool fits = wanted <= texture.bytes() || makeRoom(wanted - texture.bytes());
    texture.configure(fits ? samples : 0, linearFilter);
    return fits;
}

void RenderTexturePool::deleteReleased() {
    for (int32_t i = textures.size() - 1; i >= 0; --i) {
        if (textures[i]->useCount == 0) {
            delete textures[i];
            textures.removeAt(i);
        }
    }
}

void RenderTexturePool::endFrame() {
    ++frame_;
    for (int32_t i = textures.size() - 1; i >= 0; --i) {
        RenderTexture* texture = textures[i];
        if (texture->useCount == 0 && frame_ - texture->lastAcquired > KEEP_FRAMES) {
            delete texture;
            textures.removeAt(i);
        }
    }
}

DiscardTarget::~DiscardTarget() {
    if (!gl_) return;
    gl_->DeleteFramebuffersEXT(1, &framebuffer_);
    gl_->DeleteRenderbuffersEXT(1, &colorBuffer_);
}

void DiscardTarget::bind() {
    if (!gl_) {
        gl_ = &currentGl();
        gl_->GenRenderbuffersEXT(1, &colorBuffer_);
        gl_->BindRenderbufferEXT(GL_RENDERBUFFER_EXT, colorBuffer_);
        gl_->RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, 1, 1);
        framebuffer_ = newFramebuffer(*gl_);
        gl_->FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                        colorBuffer_);
    }
    gl_->BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    gl_->Viewport(0, 0, 1, 1);
}

void CurrentTarget::makeCurrent(RenderTarget* target) {
    if (target_) target_->finishRender();
    target_ = target;
}

void CurrentTarget::restore() {
    if (target_) {
        target_->bindTarget();
    } else {
        RenderContext::current().gl().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
}

// Without a target the show draws onto the screen (restore binds frame
// buffer 0), so layers drawn before any target, such as a loader graph's,
// are sized to the screen rather than to nothing.
TextureSize CurrentTarget::currentSize() {
    if (target_) return target_->targetSize();
    return RenderContext::current().screenSize;
}

}  // namespace tarnwick
