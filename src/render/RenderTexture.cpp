#include "render/RenderTexture.h"

#include "core/Project.h"
#include "platform/gl/GlFunctions.h"
#include "render/RenderTarget.h"

#include <algorithm>

namespace tarnwick {

int32_t multisampleSupported = -1;

namespace {

void settleMultisampleSupport() {
    if (multisampleSupported != -1) return;
    bool supported = hasGlExtension("GL_ARB_multisample") && gl.glRenderbufferStorageMultisampleEXT &&
                     gl.glBlitFramebufferEXT;
    multisampleSupported = supported ? 1 : 0;
}

// One depth format for the multisampled buffer and the texture it resolves
// to: a blit refuses depth between different formats, and with it the colour.
// An unsized format leaves the choice to the driver, which may pick two.
constexpr GLint DEPTH_FORMAT = GL_DEPTH_COMPONENT24;

GLint glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLuint newTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

void setFilters(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

GLuint newColorTexture(TextureSize size, GLint filter) {
    GLuint name = newTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setFilters(filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// Depth read back as luminance, so effects can sample it like a colour.
GLuint newDepthTexture(TextureSize size, GLint filter) {
    GLuint name = newTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, DEPTH_FORMAT, size.width, size.height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    setFilters(filter);
    return name;
}

GLuint newMultisampleBuffer(GLsizei samples, GLenum format, TextureSize size) {
    GLuint name = 0;
    gl.glGenRenderbuffersEXT(1, &name);
    gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    gl.glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, format, size.width, size.height);
    return name;
}

GLuint newFramebuffer() {
    GLuint name = 0;
    gl.glGenFramebuffersEXT(1, &name);
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    return name;
}

}  // namespace

RenderTexture::RenderTexture(TextureSize size, int32_t useCount, bool hasDepth)
    : useCount(useCount), width_(size.width), height_(size.height), hasDepth_(hasDepth) {
    settleMultisampleSupport();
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
    colorTexture_ = newColorTexture(size, GL_LINEAR);
    if (hasDepth_) depthTexture_ = newDepthTexture(size, GL_NEAREST);
    framebuffer_ = newFramebuffer();
    gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colorTexture_, 0);
}

void RenderTexture::createMultisampled() {
    TextureSize size = scaledSize();
    // A count beyond the driver's limit would leave the buffers without
    // storage and every frame black; the most it offers is the closest.
    GLsizei samples = std::min<GLint>(samples_, glInteger(GL_MAX_SAMPLES_EXT));
    multisampleColorBuffer_ = newMultisampleBuffer(samples, GL_RGBA8, size);
    if (hasDepth_) multisampleDepthBuffer_ = newMultisampleBuffer(samples, DEPTH_FORMAT, size);
    multisampleFramebuffer_ = newFramebuffer();
    gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                    multisampleColorBuffer_);
    if (hasDepth_) {
        gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                        multisampleDepthBuffer_);
    }
    GLint filter = linearFilter_ ? GL_LINEAR : GL_NEAREST;
    colorTexture_ = newColorTexture(size, filter);
    if (hasDepth_) depthTexture_ = newDepthTexture(size, filter);
    framebuffer_ = newFramebuffer();
    gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colorTexture_, 0);
    if (hasDepth_) {
        gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_, 0);
    }
}

// Every name is deleted whichever path made it (GL ignores 0), so switching
// from multisampled to plain leaves no buffers behind.
void RenderTexture::deleteObjects() {
    gl.glDeleteFramebuffersEXT(1, &framebuffer_);
    glDeleteTextures(1, &colorTexture_);
    gl.glDeleteRenderbuffersEXT(1, &multisampleDepthBuffer_);
    glDeleteTextures(1, &depthTexture_);
    gl.glDeleteFramebuffersEXT(1, &multisampleFramebuffer_);
    gl.glDeleteRenderbuffersEXT(1, &multisampleColorBuffer_);
    framebuffer_ = colorTexture_ = multisampleDepthBuffer_ = depthTexture_ = 0;
    multisampleFramebuffer_ = multisampleColorBuffer_ = 0;
}

void RenderTexture::bind() {
    if (!gl.glIsFramebufferEXT(framebuffer_)) {
        deleteObjects();
        createObjects();
    }
    if (isMultisampled()) {
        TextureSize size = scaledSize();
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, multisampleFramebuffer_);
        glViewport(0, 0, size.width, size.height);
        glEnable(GL_MULTISAMPLE);
        return;
    }
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    if (hasDepth_) {
        gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_, 0);
    }
    glViewport(0, 0, width_, height_);
}

void RenderTexture::resolve() {
    if (isMultisampled()) {
        glDisable(GL_MULTISAMPLE);
        if (gl.glIsFramebufferEXT(multisampleFramebuffer_) && gl.glIsFramebufferEXT(framebuffer_)) {
            TextureSize size = scaledSize();
            GLbitfield mask = hasDepth_ ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
            gl.glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, multisampleFramebuffer_);
            gl.glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer_);
            gl.glBlitFramebufferEXT(0, 0, size.width, size.height, 0, 0, size.width, size.height, mask,
                                    GL_NEAREST);
        }
    }
    CurrentTarget::instance().restore();
}

RenderTexturePool& RenderTexturePool::instance() {
    static RenderTexturePool pool;
    return pool;
}

RenderTexturePool::~RenderTexturePool() {
    for (RenderTexture* texture : textures) delete texture;
}

RenderTexture* RenderTexturePool::acquire(TextureSize size, bool hasDepth) {
    for (RenderTexture* texture : textures) {
        if (texture->useCount == 0 && texture->size() == size) {
            ++texture->useCount;
            return texture;
        }
    }
    GLint largest = glInteger(GL_MAX_TEXTURE_SIZE);
    if (size.width <= 0 || size.height <= 0 || size.width > largest || size.height > largest) return nullptr;
    auto* texture = new RenderTexture(size, 1, hasDepth);
    textures.append(texture);
    return texture;
}

CurrentTarget& CurrentTarget::instance() {
    static CurrentTarget current;
    return current;
}

void CurrentTarget::makeCurrent(RenderTarget* target) {
    if (target_) target_->finishRender();
    target_ = target;
}

void CurrentTarget::restore() {
    if (target_) {
        target_->bindTarget();
    } else {
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
}

// Without a target the show draws onto the screen (restore binds frame
// buffer 0), so layers drawn before any target, such as a loader graph's,
// are sized to the screen rather than to nothing.
TextureSize CurrentTarget::currentSize() {
    if (target_) return target_->targetSize();
    Resolution screen = Project::instance().getResolution();
    return {screen.width, screen.height};
}

void forgetRenderState() {
    DynArray<RenderTexture*>& textures = RenderTexturePool::instance().textures;
    for (RenderTexture* texture : textures) delete texture;
    textures.clear();
    CurrentTarget::instance().forget(CurrentTarget::instance().target());
    multisampleSupported = -1;
}

}  // namespace tarnwick
