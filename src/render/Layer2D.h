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
#define TARNWICK_FIELDS(PARAM, RAW)                                                                            \
    /* The pivot, about which the rectangle rotates. */                                                        \
    PARAM(position, Vector2Float, "Pivot, about which the rectangle rotates.|target units (-0.5 to 0.5)")      \
    /* The rectangle's centre lies at position minus anchor times its size. */                                 \
    PARAM(anchor, Vector2Float, "The centre lies at position minus anchor times the size.|rectangle sizes")    \
    PARAM(scale, Vector2Float, "Size relative to the target height (width with fillWidth).", 1, 1)             \
    /* Degrees, counter-clockwise. */                                                                          \
    PARAM(rotation, Float, "Turn, counter-clockwise.|degrees")                                                 \
    /* Multiplies the texture. */                                                                              \
    PARAM(color, Color, "Multiplies the picture.", 255, 255, 255, 255)                                         \
    /* GL blend factors, passed unchanged. */                                                                  \
    PARAM(blendSrc, Int, "GL source blend factor.||GL enumerant, 770 source alpha", glenum::SRC_ALPHA)         \
    PARAM(blendDst, Int,                                                                                       \
        "GL destination blend factor.||GL enumerant, 771 one minus source alpha", glenum::ONE_MINUS_SRC_ALPHA) \
    PARAM(fillWidth, Int, "Non-zero makes the rectangle as wide as the target.||0 or 1")                       \
    /* Loaded with the others and never read. */                                                               \
    PARAM(reserved, Int, "Stored and never read.")
    TARNWICK_OPERATOR(103, Layer2D, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Render, 1, "Picture shown as the layer."})
#undef TARNWICK_FIELDS

    Layer2D();

    // Draws nothing unless its single input is a render operator with a
    // picture, and the current target has an area. Neither tests nor writes
    // depth; leaves the GL state as it found it, apart from re-binding the
    // current target.
    void render() override;

private:
    // Executes input 0 every time, dirty or not: post effects do their GPU
    // work in execute, so this runs a layer's effect chain once per frame.
    // Without an input it stays dirty.
    bool needsExecution() override { return true; }
    void compute() override;
};

}  // namespace tarnwick
