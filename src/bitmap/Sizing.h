// CanvasSize and ImageSize: put the input on a canvas of a stored size
// (aligned or tiled) or rescale it to a stored size.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Both keep the size read from the stream: their adjustSize does nothing.
class CanvasSize final : public BitmapOperator {
    TARNWICK_OPERATOR(20, CanvasSize, {"width", FieldType::RawInt32}, {"height", FieldType::RawInt32},
                      {"alignX", FieldType::Int}, {"alignY", FieldType::Int}, {"tile", FieldType::Int},
                      {"fill", FieldType::Color})

    explicit CanvasSize(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the canvas width and height (int32 each), then the parameters.
    void load(StreamReader& stream) override;
    void execute() override;
    void adjustSize() override {}

    // Without tiling, 0 puts a smaller input at the right (bottom) edge and
    // shows the left (top) part of a larger one, 1 centres, 2 does the
    // opposite of 0; other values act as 0. With tiling, 0 starts the tiles
    // at the top-left corner, 1 half a tile in, others at the canvas size
    // modulo the tile size.
    IntOperator alignX;
    IntOperator alignY;
    IntOperator tile;
    // The canvas around an untiled input.
    ColorOperator fill;
};

class ImageSize final : public BitmapOperator {
    TARNWICK_OPERATOR(29, ImageSize, {"width", FieldType::RawInt32}, {"height", FieldType::RawInt32},
                      {"filter", FieldType::Int})

    explicit ImageSize(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Reads the target width and height (int32 each), then the parameter.
    void load(StreamReader& stream) override;
    void execute() override;
    void adjustSize() override {}

    // 0 nearest, 1 bilinear (clamped at the edges); other values leave the
    // pixels as they were.
    IntOperator filter;
};

}  // namespace tarnwick
