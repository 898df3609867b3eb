// RenderTarget: the clip operator that decides where the following clips
// draw, into its own pooled RenderTexture or onto the screen.
#pragma once

#include "core/FloatOperator.h"
#include "render/RenderOperator.h"

namespace tarnwick {

class RenderTarget final : public RenderOperator {
    TARNWICK_OPERATOR(105, RenderTarget, {"toTexture", FieldType::Int}, {"width", FieldType::Int},
                      {"height", FieldType::Int}, {"samples", FieldType::Int}, {"linearFilter", FieldType::Int})

    RenderTarget();
    // Operators live as long as the show; this matters to tests, which make
    // and drop targets: the pool and the current target forget this one.
    ~RenderTarget() override;

    // Takes the size from the parameters and the sampling into the texture.
    void execute() override;
    // Becomes the current target (finishing the previous one) and binds.
    // Clears nothing: the first scene drawn into it clears.
    void render() override;
    void finishRender() override;
    uint32_t colorTexture() override;

    // Binds its texture, or frame buffer 0 with a viewport over the output
    // resolution.
    virtual void bindTarget();
    // The size of what bindTarget binds; (0, 0) for a texture the pool could
    // not provide.
    TextureSize targetSize();

    // Every non-zero value draws into a texture.
    IntOperator toTexture;
    IntOperator width;
    IntOperator height;
    // Sample count of the texture; 0 draws single-sampled.
    IntOperator samples;
    // Non-zero filters the multisampled texture linearly, otherwise nearest.
    IntOperator linearFilter;

private:
    bool drawsToTexture() { return toTexture.getValue() != 0; }
    void releaseTexture();
};

}  // namespace tarnwick
