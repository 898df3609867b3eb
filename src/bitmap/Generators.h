// The shape generators: a flat Canvas of its own size, and Rect, Gradient and
// Radial, which lay their shape over an optional input so shapes can stack.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Positions and sizes of Rect, Gradient and Radial are in 1/256 of the bitmap
// size, so a project renders alike at any size; Radial's radius is in pixels.

// A flat colour at the size stored in the stream; inputs are ignored.
class Canvas final : public BitmapOperator {
    TARNWICK_OPERATOR(19, Canvas, {"width", FieldType::RawInt32}, {"height", FieldType::RawInt32},
                      {"color", FieldType::Color})

    explicit Canvas(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the size before the parameter records.
    void load(StreamReader& stream) override;
    // The size comes from the stream, never from an input.
    void adjustSize() override {}
    void execute() override;

    ColorOperator color;
};

// An axis-aligned rectangle; without an input the outside keeps the colour
// with alpha 0, with one the outside leaves the input unchanged.
class Rect final : public BitmapOperator {
    TARNWICK_OPERATOR(37, Rect, {"position", FieldType::Vector2Int}, {"size", FieldType::Vector2Int},
                      {"color", FieldType::Color})

    explicit Rect(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);
    void execute() override;

    Vector2IntOperator position;
    Vector2IntOperator size;
    ColorOperator color;
};

// A linear gradient from colorA at start to colorB at end, shaped by curve.
// mode 0: transparent beyond the ends; 1: colorB at both ends and colorA in
// the middle; 2: the end colours continue beyond the ends; 3: a triangle wave
// repeating along the line.
class Gradient final : public BitmapOperator {
    TARNWICK_OPERATOR(26, Gradient, {"mode", FieldType::Int}, {"start", FieldType::Vector2Int},
                      {"end", FieldType::Vector2Int}, {"colorA", FieldType::Color}, {"curve", FieldType::Color},
                      {"colorB", FieldType::Color})

    explicit Gradient(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);
    void execute() override;

    IntOperator mode;
    Vector2IntOperator start;
    Vector2IntOperator end;
    ColorOperator colorA;
    ColorOperator curve;
    ColorOperator colorB;
};

// A radial gradient from colorA at center to colorB at radius, shaped by
// curve. mode 0: a disc; 1: a ring from radius to twice the radius, the
// inside left to the input; 2: a disc on a colorB background; 3: rings
// repeating outward.
class Radial final : public BitmapOperator {
    TARNWICK_OPERATOR(36, Radial, {"mode", FieldType::Int}, {"center", FieldType::Vector2Int},
                      {"radius", FieldType::Int}, {"colorA", FieldType::Color}, {"curve", FieldType::Color},
                      {"colorB", FieldType::Color})

    explicit Radial(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);
    void execute() override;

    IntOperator mode;
    Vector2IntOperator center;
    IntOperator radius;
    ColorOperator colorA;
    ColorOperator curve;
    ColorOperator colorB;
};

}  // namespace tarnwick
