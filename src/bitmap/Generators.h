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
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                 \
    RAW(width, RawInt32, "Width of the bitmap.|pixels|1 or more")   \
    RAW(height, RawInt32, "Height of the bitmap.|pixels|1 or more") \
    PARAM(color, Color, "Fill colour.")
    TARNWICK_OPERATOR(19, Canvas, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    explicit Canvas(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the size before the parameter records.
    void load(StreamReader& stream) override;
    // The size comes from the stream, never from an input.
    void adjustSize() override {}

private:
    void compute() override;
};

// An axis-aligned rectangle; without an input the outside keeps the colour
// with alpha 0, with one the outside leaves the input unchanged.
class Rect final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                 \
    PARAM(position, Vector2Int, "Top-left corner.|1/256 of the bitmap size")        \
    PARAM(size, Vector2Int, "Width and height.|1/256 of the bitmap size", 255, 255) \
    PARAM(color, Color, "Fill colour.", WHITE)
    TARNWICK_OPERATOR(37, Rect, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Optional picture the rectangle is laid over."})
#undef TARNWICK_FIELDS

    explicit Rect(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
};

// A linear gradient from colorA at start to colorB at end, shaped by curve.
// mode 0: transparent beyond the ends; 1: colorB at both ends and colorA in
// the middle; 2: the end colours continue beyond the ends; 3: a triangle wave
// repeating along the line.
class Gradient final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                         \
    PARAM(mode, Int,                                                                                        \
        "Shape beyond the ends.||0 transparent, 1 mirrored (colorB at both ends), 2 extended, 3 repeating " \
        "triangle wave")                                                                                    \
    PARAM(start, Vector2Int, "Where colorA lies.|1/256 of the bitmap size")                                 \
    PARAM(end, Vector2Int, "Where colorB lies.|1/256 of the bitmap size", 256, 0)                           \
    PARAM(colorA, Color, "Colour at start.")                                                                \
    PARAM(curve, Color,                                                                                     \
        "Response curve between the colours, one byte per channel: 128 is straight.|0 to 255 per "          \
        "channel", LINEAR_CURVE)                                                                            \
    PARAM(colorB, Color, "Colour at end.", WHITE)
    TARNWICK_OPERATOR(26, Gradient, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Optional picture the gradient is laid over."})
#undef TARNWICK_FIELDS

    explicit Gradient(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
};

// A radial gradient from colorA at center to colorB at radius, shaped by
// curve. mode 0: a disc; 1: a ring from radius to twice the radius, the
// inside left to the input; 2: a disc on a colorB background; 3: rings
// repeating outward.
class Radial final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                         \
    PARAM(mode, Int,                                                                                        \
        "Shape.||0 disc, 1 ring from radius to twice it, 2 disc on a colorB background, 3 repeating rings") \
    PARAM(center, Vector2Int, "Centre of the circle.|1/256 of the bitmap size", 128, 128)                   \
    PARAM(radius, Int, "Radius where colorB is reached.|pixels", 128)                                       \
    PARAM(colorA, Color, "Colour at the centre.")                                                           \
    PARAM(curve, Color,                                                                                     \
        "Response curve between the colours, one byte per channel: 128 is straight.|0 to 255 per "          \
        "channel", LINEAR_CURVE)                                                                            \
    PARAM(colorB, Color, "Colour at the radius.", WHITE)
    TARNWICK_OPERATOR(36, Radial, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Optional picture the shape is laid over."})
#undef TARNWICK_FIELDS

    explicit Radial(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
};

}  // namespace tarnwick
