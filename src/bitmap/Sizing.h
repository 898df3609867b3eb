// CanvasSize and ImageSize: put the input on a canvas of a stored size
// (aligned or tiled) or rescale it to a stored size.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Both keep the size read from the stream: their adjustSize does nothing.
class CanvasSize final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                              \
    RAW(width, RawInt32, "Width of the canvas.|pixels|1 or more")                                                \
    RAW(height, RawInt32, "Height of the canvas.|pixels|1 or more")                                              \
    /* Without tiling, 0 puts a smaller input at the right (bottom) edge and */                                  \
    /* shows the left (top) part of a larger one, 1 centres, 2 does the */                                       \
    /* opposite of 0; other values act as 0. With tiling, 0 starts the tiles */                                  \
    /* at the top-left corner, 1 half a tile in, others at the canvas size */                                    \
    /* modulo the tile size. */                                                                                  \
    PARAM(alignX, Int,                                                                                           \
        "Horizontal placement: untiled 0 right edge, 1 centred, 2 left; tiled 0 from the corner, 1 half a tile " \
        "in.||0, 1, 2")                                                                                          \
    PARAM(alignY, Int, "Vertical placement, as alignX (0 bottom, 1 centred, 2 top untiled).||0, 1, 2")           \
    PARAM(tile, Int, "Non-zero repeats the input across the canvas.||0 or 1")                                    \
    /* The canvas around an untiled input. */                                                                    \
    PARAM(fill, Color, "Colour of the canvas around an untiled input.")
    TARNWICK_OPERATOR(20, CanvasSize, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture placed on the canvas."})
#undef TARNWICK_FIELDS

    explicit CanvasSize(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the canvas width and height (int32 each), then the parameters.
    void load(StreamReader& stream) override;
    void adjustSize() override {}

private:
    void compute() override;
};

class ImageSize final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                            \
    RAW(width, RawInt32, "Width of the result.|pixels|1 or more")              \
    RAW(height, RawInt32, "Height of the result.|pixels|1 or more")            \
    /* 0 nearest, 1 bilinear (clamped at the edges); other values leave the */ \
    /* pixels as they were. */                                                 \
    PARAM(filter, Int, "Resampling filter.||0 nearest, 1 bilinear")
    TARNWICK_OPERATOR(29, ImageSize, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to rescale."})
#undef TARNWICK_FIELDS

    explicit ImageSize(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the target width and height (int32 each), then the parameter.
    void load(StreamReader& stream) override;
    void adjustSize() override {}

private:
    void compute() override;
};

}  // namespace tarnwick
