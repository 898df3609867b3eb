// Layer2D: composites the colour texture of a render operator into the
// current target as a tinted, scaled, rotated and blended rectangle.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "render/RenderOperator.h"

namespace tarnwick {

// Positions are in target units: the target spans -0.5 to 0.5 on both axes.
// The rectangle keeps the input's aspect relative to the target's height
// unless fillWidth makes it as wide as the target.
class Layer2D final : public RenderOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                            \
    /* The pivot, about which the rectangle rotates. */                        \
    PARAM(position, Vector2Float, "")                                          \
    /* The rectangle's centre lies at position minus anchor times its size. */ \
    PARAM(anchor, Vector2Float, "")                                            \
    PARAM(scale, Vector2Float, "", 1, 1)                                       \
    /* Degrees, counter-clockwise. */                                          \
    PARAM(rotation, Float, "")                                                 \
    /* Multiplies the texture. */                                              \
    PARAM(color, Color, "", 255, 255, 255, 255)                                \
    /* GL blend factors, passed unchanged. */                                  \
    PARAM(blendSrc, Int, "", glenum::SRC_ALPHA)                                \
    PARAM(blendDst, Int, "", glenum::ONE_MINUS_SRC_ALPHA)                      \
    PARAM(fillWidth, Int, "")                                                  \
    /* Loaded with the others and never read. */                               \
    PARAM(reserved, Int, "")
    TARNWICK_OPERATOR(103, Layer2D, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    Layer2D();

    // Executes input 0 every time, dirty or not: post effects do their GPU
    // work in execute, so this runs a layer's effect chain once per frame.
    void execute() override;
    // Draws nothing unless its single input is a render operator with a
    // picture, and the current target has an area. Neither tests nor writes
    // depth; leaves the GL state as it found it, apart from re-binding the
    // current target.
    void render() override;
};

}  // namespace tarnwick
