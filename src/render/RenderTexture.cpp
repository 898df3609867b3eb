/*
 * Builds and manages off-screen frame buffers. Each is either a plain frame buffer whose colour
 * texture is drawn into directly, or a multisampled one whose render buffers are blitted into
 * textures on resolve. The pool hands out leases on textures matched only by size. It keeps a byte
 * budget by deleting unleased textures before refusing, and ages out textures no lease has held
 * for more than KEEP_FRAMES frames. A target binds its texture, draws, and resolves it; resolve
 * then asks CurrentTarget to re-bind whatever is current, else the screen's frame buffer.
 * DiscardTarget gives a refused target somewhere to draw that nothing reads.
 */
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

// The new texture is bound so that the TexImage2D and TexParameteri calls that follow act on it.
GlTexture newTexture(GlContext& context) {
    GlTexture texture = context.createTexture();
    context.gl.BindTexture(GL_TEXTURE_2D, texture.name());
    return texture;
}

// Callers pass only GL_LINEAR or GL_NEAREST: these textures have level 0 alone, and a mipmapping
// minification filter would leave them incomplete.
void setFilters(const GlFunctions& gl, GLint filter) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

GlTexture newColorTexture(GlContext& context, TextureSize size, GLint filter) {
    GlTexture texture = newTexture(context);
    const GlFunctions& gl = context.gl;
    // A null pointer allocates storage without uploading anything, so the contents are undefined
    // until something draws into them.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setFilters(gl, filter);
    // Clamping to the edge keeps linear reads at the border from wrapping to the opposite side.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Depth read back as luminance, so effects can sample it like a colour.
GlTexture newDepthTexture(GlContext& context, TextureSize size, GLint filter) {
    GlTexture texture = newTexture(context);
    const GlFunctions& gl = context.gl;
    gl.TexImage2D(GL_TEXTURE_2D, 0, DEPTH_FORMAT, size.width, size.height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                  nullptr);
    // Reads outside the texture return the border colour rather than the edge's depth.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    // With comparison off, a sample returns the stored depth instead of a pass or fail result.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    setFilters(gl, filter);
    return texture;
}

GlRenderbuffer newRenderbuffer(GlContext& context, GLsizei samples, GLenum format, TextureSize size) {
    GlRenderbuffer buffer = context.createRenderbuffer();
    context.gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer.name());
    // A count of 0 takes the single-sampled storage call.
    if (samples > 0) {
        context.gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, format, size.width, size.height);
    } else {
        context.gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, size.width, size.height);
    }
    return buffer;
}

GlFramebuffer newFramebuffer(GlContext& context) {
    GlFramebuffer framebuffer = context.createFramebuffer();
    // Bound on creation, so the attachment calls that follow go to this frame buffer.
    context.gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer.name());
    return framebuffer;
}

}  // namespace

RenderTexture::RenderTexture(TextureSize size, bool hasDepth, bool multisampleSupported)
    : context_(GlContext::current()), multisampleSupported_(multisampleSupported), width_(size.width),
      height_(size.height), hasDepth_(hasDepth) {
    // samples_ starts at 0, so the first objects are the plain ones until configure asks for
    // samples.
    createObjects();
}

TextureSize RenderTexture::scaledSize() const {
    // The float product truncates toward zero; with scale at 1 the size is unchanged.
    return {int32_t(float(width_) * scale), int32_t(float(height_) * scale)};
}

void RenderTexture::configure(int32_t samples, bool linearFilter) {
    // Unchanged settings keep the objects; any change rebuilds them all, and what was drawn is
    // lost.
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
    colorTexture_ = newColorTexture(context_, size, GL_LINEAR);
    if (hasDepth_) depthTexture_ = newDepthTexture(context_, size, GL_NEAREST);
    framebuffer_ = newFramebuffer(context_);
    context_.gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                        colorTexture_.name(), 0);
}

int64_t RenderTexture::bytesFor(TextureSize size, bool hasDepth, int32_t samples) {
    // Example: 1920 x 1080 with depth at 4 samples is 1920*1080*8*(1+4) = 82,944,000 bytes; six
    // such take 497,664,000, under the 536,870,912 of MAX_BYTES. Negative sample counts count as
    // 0.
    return int64_t(size.width) * size.height * (hasDepth ? 8 : 4) * (1 + int64_t(std::max(samples, 0)));
}

// A count beyond the driver's limit would leave the buffers without storage
// and every frame black; the most it offers is the closest.
int32_t RenderTexture::clampedSamples() const { return std::min<int32_t>(samples_, context_.limits.maxSamples); }

void RenderTexture::createMultisampled() {
    const GlFunctions& gl = context_.gl;
    // Buffers and resolve textures share scaledSize, so the blit in resolve copies one to one.
    TextureSize size = scaledSize();
    GLsizei samples = clampedSamples();
    multisampleColorBuffer_ = newRenderbuffer(context_, samples, GL_RGBA8, size);
    if (hasDepth_) multisampleDepthBuffer_ = newRenderbuffer(context_, samples, DEPTH_FORMAT, size);
    multisampleFramebuffer_ = newFramebuffer(context_);
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                  multisampleColorBuffer_.name());
    if (hasDepth_) {
        gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                      multisampleDepthBuffer_.name());
    }
    // Here linearFilter chooses the filter of both resolved textures, and the depth texture is
    // attached now, unlike in the plain path.
    GLint filter = linearFilter_ ? GL_LINEAR : GL_NEAREST;
    colorTexture_ = newColorTexture(context_, size, filter);
    if (hasDepth_) depthTexture_ = newDepthTexture(context_, size, filter);
    framebuffer_ = newFramebuffer(context_);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colorTexture_.name(), 0);
    if (hasDepth_) {
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_.name(),
                                   0);
    }
}

// Whichever path made them, so switching from multisampled to plain leaves
// no buffers behind.
void RenderTexture::deleteObjects() {
    framebuffer_.reset();
    colorTexture_.reset();
    multisampleDepthBuffer_.reset();
    depthTexture_.reset();
    multisampleFramebuffer_.reset();
    multisampleColorBuffer_.reset();
}

void RenderTexture::bind() {
    const GlFunctions& gl = context_.gl;
    // When the GL does not know framebuffer_ as a frame buffer, every object is rebuilt with the
    // current settings before binding.
    if (!gl.IsFramebufferEXT(framebuffer_.name())) {
        deleteObjects();
        createObjects();
    }
    // Drawing goes into the multisampled buffers; the textures are filled only by resolve, which
    // turns multisampling off again.
    if (isMultisampled()) {
        TextureSize size = scaledSize();
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, multisampleFramebuffer_.name());
        gl.Viewport(0, 0, size.width, size.height);
        gl.Enable(GL_MULTISAMPLE);
        return;
    }
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_.name());
    // In the plain path the depth texture is attached at every bind.
    if (hasDepth_) {
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_.name(),
                                   0);
    }
    gl.Viewport(0, 0, width_, height_);
}

void RenderTexture::resolve() {
    const GlFunctions& gl = context_.gl;
    if (isMultisampled()) {
        // Disabled whether or not the blit happens, pairing the Enable in bind.
        gl.Disable(GL_MULTISAMPLE);
        // The blit runs only when both frame buffers exist as GL objects; otherwise the textures
        // keep their earlier contents.
        if (gl.IsFramebufferEXT(multisampleFramebuffer_.name()) && gl.IsFramebufferEXT(framebuffer_.name())) {
            TextureSize size = scaledSize();
            GLbitfield mask = hasDepth_ ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
            gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, multisampleFramebuffer_.name());
            gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer_.name());
            // The same rectangle on both sides means no scaling; GL requires nearest filtering
            // when depth is blitted, and the shared DEPTH_FORMAT lets the depth part through.
            gl.BlitFramebufferEXT(0, 0, size.width, size.height, 0, 0, size.width, size.height, mask, GL_NEAREST);
        }
    }
    // A plain texture needs no copy, since its colour texture was the attachment; either way the
    // current target, or the screen's frame buffer, is bound again.
    RenderContext::current().currentTarget.restore();
}

void RenderTextureLease::reset() {
    // The texture stays in the pool, free for the next acquire of its size, until endFrame or
    // deleteReleased deletes it.
    if (texture_) texture_->leased_ = false;
    texture_ = nullptr;
}

RenderTextureLease RenderTexturePool::acquire(TextureSize size, bool hasDepth) {
    // Reuse takes the first free texture of the size in creation order, whatever its depth or
    // sampling, and checks no budget, as its bytes are already counted.
    for (const std::unique_ptr<RenderTexture>& texture : textures_) {
        if (!texture->leased_ && texture->size() == size) {
            texture->leased_ = true;
            texture->lastAcquired_ = frame_;
            return RenderTextureLease(*texture);
        }
    }
    const GlLimits& limits = RenderContext::current().limits();
    const GLint largest = limits.maxTextureSize;
    // Example: with a maxTextureSize of 8192, 8192 x 8193 is refused here, as are 0 x 100 and
    // negative sizes.
    if (size.width <= 0 || size.height <= 0 || size.width > largest || size.height > largest) return {};
    // A new texture is counted single-sampled; configure pays for samples later. 8192 x 8192 with
    // depth takes 8192*8192*8 = 536,870,912 bytes, exactly MAX_BYTES, so it fits only when the
    // pool is empty after released textures are deleted.
    if (!makeRoom(RenderTexture::bytesFor(size, hasDepth, 0))) return {};
    // The vector owns the texture and the lease refers to it; the unique_ptr keeps its address
    // fixed when the vector grows.
    auto& texture = textures_.emplace_back(std::make_unique<RenderTexture>(size, hasDepth, limits.multisampleSupported));
    texture->leased_ = true;
    texture->lastAcquired_ = frame_;
    return RenderTextureLease(*texture);
}

int64_t RenderTexturePool::bytes() const {
    int64_t total = 0;
    // Leased and released textures count alike, each at its current sampling.
    for (const std::unique_ptr<RenderTexture>& texture : textures_) total += texture->bytes();
    return total;
}

bool RenderTexturePool::makeRoom(int64_t extra) {
    // Every released texture goes, not just enough for extra, and only when the budget would
    // otherwise be exceeded.
    if (bytes() + extra > MAX_BYTES) deleteReleased();
    return bytes() + extra <= MAX_BYTES;
}

bool RenderTexturePool::configure(RenderTexture& texture, int32_t samples, bool linearFilter) {
    // The cost uses the sample count the texture would really allocate: 0 without multisample
    // support or for samples of 0 or less, otherwise at most maxSamples.
    const int64_t wanted =
        RenderTexture::bytesFor(texture.size(), texture.hasDepth(),
                                texture.multisampleSupported() && samples > 0
                                    ? std::min<int32_t>(samples, RenderContext::current().limits().maxSamples)
                                    : 0);
    // Keeping or lowering the cost always fits; raising it needs only the difference. Example:
    // 1920 x 1080 with depth goes from 16,588,800 bytes to 82,944,000 at 4 samples, so makeRoom is
    // asked for 66,355,200.
    const bool fits = wanted <= texture.bytes() || makeRoom(wanted - texture.bytes());
    // On failure it is configured with 0 samples, which still applies linearFilter and drops any
    // multisampled buffers it had.
    texture.configure(fits ? samples : 0, linearFilter);
    return fits;
}

void RenderTexturePool::deleteReleased() {
    // Every unleased texture goes, whatever its age.
    std::erase_if(textures_, [](const std::unique_ptr<RenderTexture>& texture) { return !texture->leased_; });
}

void RenderTexturePool::endFrame() {
    ++frame_;
    // Leased textures never go here. Example: a texture last handed out at frame 10 and then
    // released survives until the call that brings frame_ to 61, where 61 - 10 = 51 exceeds
    // KEEP_FRAMES.
    std::erase_if(textures_, [this](const std::unique_ptr<RenderTexture>& texture) {
        return !texture->leased_ && frame_ - texture->lastAcquired_ > KEEP_FRAMES;
    });
}

void DiscardTarget::bind() {
    GlContext& context = GlContext::current();
    const GlFunctions& gl = context.gl;
    // The first bind makes a single-sampled 1 x 1 colour buffer with no depth, in the GlContext
    // current then.
    if (!framebuffer_) {
        colorBuffer_ = newRenderbuffer(context, 0, GL_RGBA8, {1, 1});
        framebuffer_ = newFramebuffer(context);
        gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                      colorBuffer_.name());
    }
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_.name());
    gl.Viewport(0, 0, 1, 1);
}

void CurrentTarget::makeCurrent(RenderTarget* target) {
    // The previous target is finished while it is still target_, so its resolve re-binds it and
    // the caller binds the new one afterwards; making the current target current again finishes it
    // too.
    if (target_) target_->finishRender();
    target_ = target;
}

void CurrentTarget::restore() {
    if (target_) {
        // A target re-binds through bindTarget, which also sets its viewport; the screen branch
        // binds only the frame buffer and leaves the viewport as it is.
        target_->bindTarget();
    } else {
        RenderContext& context = RenderContext::current();
        context.gl().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, context.screenFramebuffer);
    }
}

// Without a target the show draws onto the screen (restore binds the
// screen's frame buffer), so layers drawn before any target, such as a loader graph's,
// are sized to the screen rather than to nothing.
TextureSize CurrentTarget::currentSize() {
    // A target whose texture was refused gives (0, 0) here, not the screen's size.
    if (target_) return target_->targetSize();
    return RenderContext::current().screenSize;
}

}  // namespace tarnwick
