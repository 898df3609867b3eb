// CanvasSize and ImageSize: put the input on a canvas of a stored size
// (aligned or tiled) or rescale it to a stored size.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Both keep the size read from the stream: their adjustSize does nothing.
class CanvasSize final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                             \
    RAW(width, RawInt32, "")                                                    \
    RAW(height, RawInt32, "")                                                   \
    /* Without tiling, 0 puts a smaller input at the right (bottom) edge and */ \
    /* shows the left (top) part of a larger one, 1 centres, 2 does the */      \
    /* opposite of 0; other values act as 0. With tiling, 0 starts the tiles */ \
    /* at the top-left corner, 1 half a tile in, others at the canvas size */   \
    /* modulo the tile size. */                                                 \
    PARAM(alignX, Int, "")                                                      \
    PARAM(alignY, Int, "")                                                      \
    PARAM(tile, Int, "")                                                        \
    /* The canvas around an untiled input. */                                   \
    PARAM(fill, Color, "")
    TARNWICK_OPERATOR(20, CanvasSize, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    explicit CanvasSize(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the canvas width and height (int32 each), then the parameters.
    void load(StreamReader& stream) override;
    void execute() override;
    void adjustSize() override {}
};

class ImageSize final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                            \
    RAW(width, RawInt32, "")                                                   \
    RAW(height, RawInt32, "")                                                  \
    /* 0 nearest, 1 bilinear (clamped at the edges); other values leave the */ \
    /* pixels as they were. */                                                 \
    PARAM(filter, Int, "")
    TARNWICK_OPERATOR(29, ImageSize, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    explicit ImageSize(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the target width and height (int32 each), then the parameter.
    void load(StreamReader& stream) override;
    void execute() override;
    void adjustSize() override {}
};

}  // namespace tarnwick
