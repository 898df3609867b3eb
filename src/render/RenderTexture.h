// RenderTexture: an off-screen frame buffer with colour and depth textures,
// the pool that shares them by size, and the holder of the current target.
#pragma once

#include "base/DynArray.h"
#include "platform/gl/GlFunctions.h"
#include "render/RenderOperator.h"

#include <cstdint>

namespace tarnwick {

class RenderTarget;

// Made and deleted with the GL context that is current at construction.
class RenderTexture {
public:
    // multisampleSupported: whether the context can draw into multisampled
    // render buffers and blit them; without, samples have no effect.
    RenderTexture(TextureSize size, int32_t useCount, bool hasDepth, bool multisampleSupported);
    ~RenderTexture() { deleteObjects(); }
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
    uint32_t colorTexture() const { return colorTexture_; }
    uint32_t depthTexture() const { return depthTexture_; }
    bool hasDepth() const { return hasDepth_; }
    int32_t samples() const { return samples_; }
    bool linearFilter() const { return linearFilter_; }
    bool isMultisampled() const { return multisampleSupported_ && samples_ > 0; }
    bool multisampleSupported() const { return multisampleSupported_; }
    // The bytes its textures and buffers take: 4 a pixel for colour and 4
    // for depth, for the textures and for every sample of the buffers.
    int64_t bytes() const { return bytesFor(size(), hasDepth_, isMultisampled() ? clampedSamples() : 0); }
    static int64_t bytesFor(TextureSize size, bool hasDepth, int32_t samples);

    // Multiplies the size of the multisampled buffers; always 1.
    float scale = 1.0f;
    // Holders; 0 means the pool may hand the texture to the next requester.
    int32_t useCount;
    // The pool's frame count when the texture was last handed out.
    uint64_t lastAcquired = 0;

private:
    void createObjects();
    void createPlain();
    void createMultisampled();
    void deleteObjects();
    // The size of the multisampled buffers and of the textures they resolve to.
    TextureSize scaledSize() const;
    // samples, at most what the driver offers.
    int32_t clampedSamples() const;

    const GlFunctions& gl_;
    bool multisampleSupported_;
    int32_t width_;
    int32_t height_;
    uint32_t framebuffer_ = 0;
    uint32_t colorTexture_ = 0;
    uint32_t multisampleDepthBuffer_ = 0;
    uint32_t depthTexture_ = 0;
    uint32_t multisampleColorBuffer_ = 0;
    uint32_t multisampleFramebuffer_ = 0;
    int32_t samples_ = 0;
    bool linearFilter_ = true;
    bool hasDepth_;
};

// Every RenderTexture its context made that is held or was wanted lately,
// in creation order. A holder releases its texture by decrementing useCount
// and forgetting it; a released texture that no frame has asked for in
// KEEP_FRAMES frames is deleted, so sizes a show stopped asking for (an
// animated target size, the show before a reload) do not hold memory for
// good.
class RenderTexturePool {
public:
    RenderTexturePool() = default;
    ~RenderTexturePool();
    RenderTexturePool(const RenderTexturePool&) = delete;
    RenderTexturePool& operator=(const RenderTexturePool&) = delete;

    // A free texture of this size (whatever its depth and sampling), or a new
    // one, with useCount already counting the caller. Null when no texture of
    // this size can exist (not positive, or beyond what the driver allows).
    RenderTexture* acquire(TextureSize size, bool hasDepth);
    // Called after each frame: deletes the released textures that have not
    // been asked for in the last KEEP_FRAMES frames.
    void endFrame();
    // Deletes every released texture now, as when a show is unloaded.
    void deleteReleased();

    static constexpr uint64_t KEEP_FRAMES = 50;
    // Configures a texture it handed out; multisampled buffers that would
    // break the budget are not made, and the texture draws single-sampled:
    // then false.
    bool configure(RenderTexture& texture, int32_t samples, bool linearFilter);

    // What the pool's textures and buffers may take at most: a stream asking
    // for targets beyond it (a few of 8192 x 8192 would take gigabytes) has
    // them draw nowhere, as a size beyond the driver's limit does, or
    // single-sampled. Released textures are deleted before a request is
    // refused. Six 1920 x 1080 targets with depth fit at 4 samples.
    static constexpr int64_t MAX_BYTES = int64_t(512) << 20;

    DynArray<RenderTexture*> textures;

private:
    int64_t heldBytes() const;
    // Whether extra more bytes fit, after deleting released textures if not.
    bool makeRoom(int64_t extra);

    uint64_t frame_ = 0;
};

// A 1 x 1 frame buffer whose picture nobody reads: what a target without
// a texture binds, so that the clips meant for it draw nowhere rather than
// over the picture bound before. Made at its first bind.
class DiscardTarget {
public:
    DiscardTarget() = default;
    ~DiscardTarget();
    DiscardTarget(const DiscardTarget&) = delete;
    DiscardTarget& operator=(const DiscardTarget&) = delete;

    // Binds it with a viewport over its one pixel.
    void bind();

private:
    const GlFunctions* gl_ = nullptr;
    GLuint framebuffer_ = 0;
    GLuint colorBuffer_ = 0;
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
