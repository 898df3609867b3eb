#include "render/RenderTarget.h"

#include "render/RenderContext.h"

namespace tarnwick {

RenderTarget::RenderTarget() {
    width_ = DEFAULT_TARGET_SIZE;
    height_ = DEFAULT_TARGET_SIZE;
}

RenderTarget::~RenderTarget() {
    releaseTexture();
    // Shows are also built where nothing is drawn (compiling), without a context.
    if (RenderContext::hasCurrent()) RenderContext::current().currentTarget.forget(this);
}

void RenderTarget::releaseTexture() {
    if (!renderTexture_) return;
    --renderTexture_->useCount;
    renderTexture_ = nullptr;
}

void RenderTarget::compute() {
    width_ = width.getValue();
    height_ = height.getValue();
    if (renderTexture_) {
        RenderContext::current().pool.configure(*renderTexture_, samples.getValue(), linearFilter.getValue() != 0);
    }
}

// The held size is compared with the size of the last execute, but a new
// texture takes the parameters' current size.
void RenderTarget::render() {
    RenderContext& context = RenderContext::current();
    if (drawsToTexture()) {
        if (renderTexture_ && renderTexture_->size() != TextureSize{width_, height_}) releaseTexture();
        if (!renderTexture_) {
            renderTexture_ = context.pool.acquire({width.getValue(), height.getValue()}, true);
            if (renderTexture_) context.pool.configure(*renderTexture_, samples.getValue(), linearFilter.getValue() != 0);
        }
    }
    context.currentTarget.makeCurrent(this);
    bindTarget();
}

void RenderTarget::bindTarget() {
    if (!drawsToTexture()) {
        const RenderContext& context = RenderContext::current();
        context.gl().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        context.gl().Viewport(0, 0, context.screenSize.width, context.screenSize.height);
    } else if (renderTexture_) {
        renderTexture_->bind();
    }
}

void RenderTarget::finishRender() {
    if (drawsToTexture() && renderTexture_) renderTexture_->resolve();
}

uint32_t RenderTarget::colorTexture() {
    if (!renderTexture_) return 0;
    uint32_t name = renderTexture_->colorTexture();
    if (renderTexture_->useCount == 0) renderTexture_ = nullptr;
    return name;
}

TextureSize RenderTarget::targetSize() {
    if (!drawsToTexture()) return RenderContext::current().screenSize;
    return renderTexture_ ? renderTexture_->size() : TextureSize{};
}

}  // namespace tarnwick
