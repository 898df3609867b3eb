// DepthOfField: blends a sharp scene picture with a blurred copy of it by how
// far each pixel's depth lies from a focus distance.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "render/PostEffect.h"
#include "platform/gl/ShaderProgram.h"

namespace tarnwick {

// Input 0 drew the scene with a depth texture (a RenderTarget into a
// texture), input 1 is a blurred copy (usually an fxPS2Blur of input 0).
// The blurred share is |eye distance - focus| / range, limited to 0..1; the
// output is opaque.
class DepthOfField final : public PostEffect {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                            \
    /* Eye distance that stays sharp. */                                                       \
    PARAM(focus, Float, "Eye distance that stays sharp.|units", 10)                            \
    /* Distance from the focus at which the picture is all blur. */                            \
    PARAM(range, Float, "Distance from the focus at which the picture is all blur.|units", 10) \
    /* Near and far plane of the camera that drew input 0. */                                  \
    PARAM(clip, Vector2Float, "Near and far plane of the camera that drew the scene.|units", 1, 100)
    TARNWICK_OPERATOR(91, DepthOfField, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Render, 1, "Sharp scene drawn into a texture with depth."},
                    {OperatorFamily::Render, 1, "Blurred copy of it."})
#undef TARNWICK_FIELDS

    DepthOfField();
    // Outputs nothing when input 0 has no depth texture, either input no
    // picture, or the near plane equals the far plane.
    void applyEffect() override;

private:
    ShaderProgram program_;
};

}  // namespace tarnwick
