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
    TARNWICK_OPERATOR(103, Layer2D, {"position", FieldType::Vector2Float}, {"anchor", FieldType::Vector2Float},
                      {"scale", FieldType::Vector2Float}, {"rotation", FieldType::Float},
                      {"color", FieldType::Color}, {"blendSrc", FieldType::Int}, {"blendDst", FieldType::Int},
                      {"fillWidth", FieldType::Int}, {"reserved", FieldType::Int})

    Layer2D();

    // Executes input 0 every time, dirty or not: post effects do their GPU
    // work in execute, so this runs a layer's effect chain once per frame.
    void execute() override;
    // Draws nothing unless its single input is a render operator with a
    // picture, and the current target has an area. Neither tests nor writes
    // depth; leaves the GL state as it found it, apart from re-binding the
    // current target.
    void render() override;

    // The pivot, about which the rectangle rotates.
    Vector2FloatOperator position;
    // The rectangle's centre lies at position minus anchor times its size.
    Vector2FloatOperator anchor;
    Vector2FloatOperator scale;
    // Degrees, counter-clockwise.
    FloatOperator rotation;
    // Multiplies the texture.
    ColorOperator color;
    // GL blend factors, passed unchanged.
    IntOperator blendSrc;
    IntOperator blendDst;
    IntOperator fillWidth;
    // Loaded with the others and never read.
    IntOperator reserved;
};

}  // namespace tarnwick
