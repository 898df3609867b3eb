// fxPS2Blur: the glow blur, a separable 19-tap filter in two passes whose
// results are scaled by a glow factor, for soft copies and glow layers.
#pragma once

#include "core/FloatOperator.h"
#include "render/PostEffect.h"
#include "platform/gl/ShaderProgram.h"

namespace tarnwick {

// Each pass averages 19 taps at -9 to 9 steps (weights 0.1 to 0.93 either
// side of 1, divided by their sum 10.06) and multiplies by glowFactor, so the
// picture ends up scaled by glowFactor squared. Taps beyond the edge repeat
// the edge texels, so a uniform picture stays uniform up to its edges.
class fxPS2Blur final : public PostEffect {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                       \
    PARAM(glowFactor, Float, "Multiplies each of the two passes; above 1 it glows.", 1)   \
    /* Taps lie 1 / sampleResolution apart in texture coordinates: the texture's */       \
    /* width steps one texel, less spreads them wider. 0 outputs nothing. */              \
    PARAM(sampleResolution, Int,                                                          \
        "Taps lie 1/sampleResolution apart; the picture width steps one texel.|taps per " \
        "texture width|0 outputs nothing", DEFAULT_RESOLUTION)
    TARNWICK_OPERATOR(96, fxPS2Blur, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Render, 1, "Picture to blur."})
#undef TARNWICK_FIELDS

    static constexpr int32_t DEFAULT_RESOLUTION = 512;

    fxPS2Blur();
    // Horizontally into a texture borrowed from the pool for this execution
    // only, then vertically into the output. Leaves the input's colour
    // texture clamping to its edge.
    void applyEffect() override;

private:
    ShaderProgram horizontal_;
    ShaderProgram vertical_;
};

}  // namespace tarnwick
