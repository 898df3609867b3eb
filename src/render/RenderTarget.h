// RenderTarget: the clip operator that decides where the following clips
// draw, into its own pooled RenderTexture or onto the screen.
#pragma once

#include "core/FloatOperator.h"
#include "render/RenderOperator.h"

namespace tarnwick {

class RenderTarget final : public RenderOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                           \
    /* Every non-zero value draws into a texture. */                                                          \
    PARAM(toTexture, Int, "Non-zero draws the following clips into a texture, 0 onto the screen.||0 or 1", 1) \
    PARAM(width, Int, "Width of the texture.|pixels|1 or more", DEFAULT_TARGET_SIZE)                          \
    PARAM(height, Int, "Height of the texture.|pixels|1 or more", DEFAULT_TARGET_SIZE)                        \
    /* Sample count of the texture; 0 draws single-sampled. */                                                \
    PARAM(samples, Int, "Multisamples of the texture; 0 draws single-sampled.|samples|0, 2, 4, ...")          \
    /* Non-zero filters the multisampled texture linearly, otherwise nearest. */                              \
    PARAM(linearFilter, Int, "Non-zero filters the multisampled texture linearly, otherwise nearest.||0 or 1", 1)
    TARNWICK_OPERATOR(105, RenderTarget, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    // The size drawn into before the first execute.
    static constexpr int32_t DEFAULT_TARGET_SIZE = 512;

    RenderTarget();
    // Operators live as long as the show; this matters to tests, which make
    // and drop targets: the pool and the current target forget this one.
    ~RenderTarget() override;

    // Becomes the current target (finishing the previous one) and binds.
    // Clears nothing: the first scene drawn into it clears.
    void render() override;
    void finishRender() override;
    // None while the pool refuses its texture, so a layer over it draws
    // nothing; otherwise its own size.
    TextureSize outputSize() override;

    // Binds its texture, or frame buffer 0 with a viewport over the output
    // resolution. Without the texture it should have (the pool refused it),
    // binds a target nobody reads: its clips draw nowhere.
    virtual void bindTarget();
    // The size of what bindTarget binds; (0, 0) for a texture the pool could
    // not provide.
    TextureSize targetSize();

private:
    // Takes the size from the parameters and the sampling into the texture,
    // on every execute, clean or not.
    bool needsExecution() override { return true; }
    void compute() override;
    bool drawsToTexture() { return toTexture.getValue() != 0; }
    // Passes the sampling on to the texture, saying once when the budget
    // leaves it single-sampled.
    void configureTexture();

    // Whether its last render asked the pool for a texture and got none.
    bool refused_ = false;
};

}  // namespace tarnwick
