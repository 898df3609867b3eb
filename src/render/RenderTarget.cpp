/*
 * Implements the operator that decides where later clips draw. compute copies the size parameters
 * and reapplies sampling to a texture it already holds. render trades a texture of the wrong size
 * for a pooled one and becomes the context's current target, which finishes the previous target;
 * only then does it bind. When the pool refuses a texture, the context's discard target is bound
 * and the output size is (0, 0), so nothing drawn for it is seen.
 */
#include "render/RenderTarget.h"

#include "render/RenderContext.h"

#include <string>

namespace tarnwick {

RenderTarget::RenderTarget() {
    width_ = DEFAULT_TARGET_SIZE;
    height_ = DEFAULT_TARGET_SIZE;
}

RenderTarget::~RenderTarget() {
    // Shows are also built where nothing is drawn (compiling), without a context.
    if (RenderContext::hasCurrent()) RenderContext::current().currentTarget.forget(this);
}

void RenderTarget::compute() {
    width_ = width.getValue();
    height_ = height.getValue();
    // Only a texture already held is reconfigured here; one acquired later is configured in
    // render.
    if (renderTexture_) configureTexture();
}

// The held size is compared with the size of the last execute, but a new
// texture takes the parameters' current size.
void RenderTarget::render() {
    RenderContext& context = RenderContext::current();
    if (drawsToTexture()) {
        if (renderTexture_ && renderTexture_->size() != TextureSize{width_, height_}) renderTexture_.reset();
        if (!renderTexture_) {
            const TextureSize size{width.getValue(), height.getValue()};
            renderTexture_ = context.pool.acquire(size, true);
            // refused_ changes only when a texture is asked for, so it stays false while one is
            // held.
            refused_ = !renderTexture_;
            if (renderTexture_) {
                configureTexture();
            } else if (size.width > 0 && size.height > 0) {
                // Reached only for a positive size; a zero or negative size is refused without a
                // report.
                reportRefusedTexture(CLASS_NAME, size, "its clips draw nowhere");
            }
        }
    }
    // makeCurrent finishes the previous target, whose resolve re-binds the target still current
    // then; binding after it keeps this target bound.
    context.currentTarget.makeCurrent(this);
    bindTarget();
}

void RenderTarget::configureTexture() {
    const int32_t wanted = samples.getValue();
    // The pool falls back to single-sampled when the budget is short, and returns false then.
    if (!RenderContext::current().pool.configure(*renderTexture_, wanted, linearFilter.getValue() != 0)) {
        reportRefusedTexture(CLASS_NAME, renderTexture_->size(),
                             "no room for " + std::to_string(wanted) + " samples, it draws single-sampled");
    }
}

void RenderTarget::bindTarget() {
    RenderContext& context = RenderContext::current();
    if (!drawsToTexture()) {
        context.gl().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, context.screenFramebuffer);
        context.gl().Viewport(0, 0, context.screenSize.width, context.screenSize.height);
    } else if (renderTexture_) {
        renderTexture_->bind();
    } else {
        context.discardTarget.bind();
    }
}

void RenderTarget::finishRender() {
    if (drawsToTexture() && renderTexture_) renderTexture_->resolve();
}

TextureSize RenderTarget::outputSize() {
    return drawsToTexture() && refused_ ? TextureSize{} : RenderOperator::outputSize();
}

TextureSize RenderTarget::targetSize() {
    if (!drawsToTexture()) return RenderContext::current().screenSize;
    return renderTexture_ ? renderTexture_->size() : TextureSize{};
}

}  // namespace tarnwick
