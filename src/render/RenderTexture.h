// RenderTexture: an off-screen frame buffer with colour and depth textures,
// the pool that shares them by size, and the holder of the current target.
#pragma once

#include "platform/gl/GlContext.h"
#include "render/RenderOperator.h"
#include "render/RenderTextureLease.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick {

class RenderTarget;

// Its GL objects belong to the GL context current at construction.
class RenderTexture {
public:
    // multisampleSupported: whether the context can draw into multisampled
    // render buffers and blit them; without, samples have no effect.
    RenderTexture(TextureSize size, bool hasDepth, bool multisampleSupported);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // Rebuilds every GL object when either value differs from the stored one.
    void configure(int32_t samples, bool linearFilter);
    // Makes this texture the draw target with a viewport over all of it.
    // Clears nothing.
    void bind();
    // Ends drawing: blits the multisampled buffers into the textures, then
    // re-binds whatever the show is currently drawing into.
    void resolve();

    TextureSize size() const { return {width_, height_}; }
    uint32_t colorTexture() const { return colorTexture_.name(); }
    uint32_t depthTexture() const { return depthTexture_.name(); }
    bool hasDepth() const { return hasDepth_; }
    int32_t samples() const { return samples_; }
    bool linearFilter() const { return linearFilter_; }
    bool isMultisampled() const { return multisampleSupported_ && samples_ > 0; }
    bool multisampleSupported() const { return multisampleSupported_; }
    // Whether a lease holds it; a texture no lease holds may be handed out
    // again or deleted by its pool.
    bool isLeased() const { return leased_; }
    // The bytes its textures and buffers take: 4 a pixel for colour and 4
    // for depth, for the textures and for every sample of the buffers.
    int64_t bytes() const { return bytesFor(size(), hasDepth_, isMultisampled() ? clampedSamples() : 0); }
    static int64_t bytesFor(TextureSize size, bool hasDepth, int32_t samples);

    // Multiplies the size of the multisampled buffers; always 1.
    float scale = 1.0f;

private:
    friend class RenderTexturePool;
    friend class RenderTextureLease;

    void createObjects();
    void createPlain();
    void createMultisampled();
    void deleteObjects();
    // The size of the multisampled buffers and of the textures they resolve to.
    TextureSize scaledSize() const;
    // samples, at most what the driver offers.
    int32_t clampedSamples() const;

    GlContext& context_;
    bool multisampleSupported_;
    int32_t width_;
    int32_t height_;
    GlFramebuffer framebuffer_;
    GlTexture colorTexture_;
    GlRenderbuffer multisampleDepthBuffer_;
    GlTexture depthTexture_;
    GlRenderbuffer multisampleColorBuffer_;
    GlFramebuffer multisampleFramebuffer_;
    int32_t samples_ = 0;
    bool linearFilter_ = true;
    bool hasDepth_;
    bool leased_ = false;
    // The pool's frame count when the texture was last handed out.
    uint64_t lastAcquired_ = 0;
};

// Every RenderTexture its context made that is leased or was wanted lately,
// in creation order. A texture goes back when its lease goes; a texture no
// lease has held in KEEP_FRAMES frames is deleted, so sizes a show stopped
// asking for (an animated target size, the show before a reload) do not
// hold memory for good.
class RenderTexturePool {
public:
    RenderTexturePool() = default;
    RenderTexturePool(const RenderTexturePool&) = delete;
    RenderTexturePool& operator=(const RenderTexturePool&) = delete;

    // A free texture of this size (whatever its depth and sampling), or a new
    // one, leased to the caller. Empty when no texture of this size can exist
    // (not positive, or beyond what the driver allows) or fit the budget.
    RenderTextureLease acquire(TextureSize size, bool hasDepth);
    // Called after each frame: deletes the textures no lease has held in the
    // last KEEP_FRAMES frames.
    void endFrame();
    // Deletes every texture no lease holds now, as when a show is unloaded.
    void deleteReleased();

    static constexpr uint64_t KEEP_FRAMES = 50;
    // Configures a leased texture; multisampled buffers that would break the
    // budget are not made, and the texture draws single-sampled: then false.
    bool configure(RenderTexture& texture, int32_t samples, bool linearFilter);

    // What the pool's textures and buffers may take at most: a stream asking
    // for targets beyond it (a few of 8192 x 8192 would take gigabytes) has
    // them draw nowhere, as a size beyond the driver's limit does, or
    // single-sampled. Released textures are deleted before a request is
    // refused. Six 1920 x 1080 targets with depth fit at 4 samples.
    static constexpr int64_t MAX_BYTES = int64_t(512) << 20;

    // The textures it keeps, leased or not, and the bytes they take.
    const std::vector<std::unique_ptr<RenderTexture>>& textures() const { return textures_; }
    int64_t bytes() const;

private:
    // Whether extra more bytes fit, after deleting released textures if not.
    bool makeRoom(int64_t extra);

    std::vector<std::unique_ptr<RenderTexture>> textures_;
    uint64_t frame_ = 0;
};

// A 1 x 1 frame buffer whose picture nobody reads: what a target without
// a texture binds, so that the clips meant for it draw nowhere rather than
// over the picture bound before. Made at its first bind.
class DiscardTarget {
public:
    // Binds it with a viewport over its one pixel.
    void bind();

private:
    GlRenderbuffer colorBuffer_;
    GlFramebuffer framebuffer_;
};

// Which RenderTarget the show draws into; none means the screen.
class CurrentTarget {
public:
    // Finishes the previous target's drawing before switching.
    void makeCurrent(RenderTarget* target);
    // Re-binds the current target, or frame buffer 0 without one.
    void restore();
    // The current target's size; the screen's while no target is current.
    TextureSize currentSize();

    RenderTarget* target() const { return target_; }
    // Drops a target that is being destroyed, so nothing calls into it.
    void forget(RenderTarget* target) {
        if (target_ == target) target_ = nullptr;
    }

private:
    RenderTarget* target_ = nullptr;
};

}  // namespace tarnwick
