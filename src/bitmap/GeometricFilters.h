// Displace, PolarCoords and Transform2D: filters that move the pixels of
// their input instead of changing their values.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Coordinates that wrap are wrapped with a bitwise AND with the size - 1,
// the remainder for the power-of-two sizes streams use; for other sizes it
// still stays inside the image.

// Offsets every pixel of input 0 by the displacement map of input 1, which
// must have the same size: another size gives opaque black, as missing
// inputs do.
class Displace final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                         \
    /* Displacement per 128 steps of the map (gradientMode 0), or per ten */                                \
    /* steps of the height field's slope (any other gradientMode). */                                       \
    PARAM(amount, Vector2Int,                                                                               \
        "Displacement per 128 steps of the map (per ten steps of slope with gradientMode 1).|pixels")       \
    /* 0 reads the map's red and green as offsets around 128; any other value */                            \
    /* reads its red channel as a height field and moves along its slope. */                                \
    PARAM(gradientMode, Int,                                                                                \
        "0 reads red and green as offsets around 128; other values move along the slope of the red height " \
        "field.||0 or 1")                                                                                   \
    /* 1 wraps positions around the edges; any other value clamps them. */                                  \
    PARAM(wrap, Int, "1 wraps positions around the edges; other values clamp them.||0 or 1")
    TARNWICK_OPERATOR(22, Displace, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to move."},
                    {OperatorFamily::Bitmap, 1, "Displacement map of the same size."})
#undef TARNWICK_FIELDS

    explicit Displace(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
};

// Wraps the input around a disc: its rows become rings (row 0 at the centre)
// and its columns angles, counter-clockwise from straight up. Outside the
// disc of radius height / 2 the result is transparent black.
class PolarCoords final : public BitmapOperator {
public:
    TARNWICK_OPERATOR(35, PolarCoords)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture wrapped around a disc."})

    explicit PolarCoords(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
};

// Rotates, zooms and moves the input about a pivot, filtering bilinearly and
// tiling the input across the output.
class Transform2D final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                         \
    /* In 1/256 of the image size; positive values move the picture toward */                               \
    /* column 0 and row 0. */                                                                               \
    PARAM(translate, Vector2Int,                                                                            \
        "Shift; positive values move the picture toward column 0 and row 0.|1/256 of the image size")       \
    /* 255 steps per turn. */                                                                               \
    PARAM(rotation, Int, "Turn about the pivot.|1/255 turn")                                                \
    /* 256 keeps the size; every 51.2 less halves the picture (0 gives 1/32) */                             \
    /* and every 51.2 more doubles it. Starts at 256 so that a new operator */                              \
    /* leaves its input unchanged. */                                                                       \
    PARAM(zoom, Vector2Int,                                                                                 \
        "256 keeps the size; every 51.2 less halves it, every 51.2 more doubles it.|1/256 steps", 256, 256) \
    /* The point that stays in place, in 1/256 of the image size. */                                        \
    PARAM(pivot, Vector2Int, "Point that stays in place.|1/256 of the image size")
    TARNWICK_OPERATOR(42, Transform2D, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to move; it tiles the output."})
#undef TARNWICK_FIELDS

    explicit Transform2D(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
};

}  // namespace tarnwick
