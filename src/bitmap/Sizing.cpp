/*
 * Implements the two resizing operators: CanvasSize puts its input on a canvas of the stored size,
 * either tiled or as one aligned block over a fill colour, and ImageSize resamples the input to
 * the stored size by nearest or bilinear sampling in 16.16 fixed point. Both read their own width
 * and height from the stream ahead of the parameters, fall back to the base compute when they have
 * no input or are their own input, and leave a zero-sized result untouched.
 */
#include "bitmap/Sizing.h"

#include "bitmap/Bilinear.h"
#include "core/StreamReader.h"

#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {

// Width comes before height, and the bitmap takes that size at once, before any parameter is read.
void loadOwnSize(StreamReader& stream, Bitmap& bitmap) {
    int32_t width = stream.readInt32();
    int32_t height = stream.readInt32();
    bitmap.resize({width, height});
}

Pixel toPixel(Color c) { return Pixel{c.r, c.g, c.b, c.a}; }

// The start of an untiled input's block along one axis, on the canvas and in
// the source.
struct Placement {
    int32_t target;
    int32_t source;
};

// A smaller source starts margin pixels in on the canvas (half of it for 1, none for 2) and is
// copied whole; a larger or equal one starts at canvas 0 and is entered excess pixels in (half for
// 1, all for 2, none otherwise). Example: canvas 100, source 60, alignment 1 gives target 20,
// source 0.
Placement place(int32_t canvasSize, int32_t sourceSize, int32_t alignment) {
    if (sourceSize < canvasSize) {
        int32_t margin = canvasSize - sourceSize;
        return {alignment == 1 ? margin / 2 : alignment == 2 ? 0 : margin, 0};
    }
    int32_t excess = sourceSize - canvasSize;
    return {0, alignment == 1 ? excess / 2 : alignment == 2 ? excess : 0};
}

// Any alignment other than 0 or 1 uses the canvas size modulo the tile size, e.g. a canvas of 100
// over tiles of 64 starts 36 pixels in. Only called with a non-empty source, so the modulo never
// divides by zero.
int32_t tileOffset(int32_t canvasSize, int32_t sourceSize, int32_t alignment) {
    return alignment == 0 ? 0 : alignment == 1 ? sourceSize / 2 : canvasSize % sourceSize;
}

}  // namespace

CanvasSize::CanvasSize(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void CanvasSize::load(StreamReader& stream) {
    loadOwnSize(stream, bitmap_);
    Operator::load(stream);
}

void CanvasSize::compute() {
    BitmapOperator* input = executedInput(0);
    if (!input || input == this) {
        BitmapOperator::compute();
        return;
    }
    int32_t alignmentX = alignX.getValue();
    int32_t alignmentY = alignY.getValue();
    bool tiled = tile.getValue() != 0;
    Pixel background = toPixel(fill.getValue());
    const Bitmap& source = input->bitmapForReading();
    int32_t width = bitmap_.width();
    int32_t height = bitmap_.height();

    if (bitmap_.pixelCount() == 0) {
        return;
    }
    // An empty source leaves nothing to place or tile.
    if (source.pixelCount() == 0 || !tiled) std::fill_n(bitmap_.pixels(), bitmap_.pixelCount(), background);
    if (source.pixelCount() == 0) {
        return;
    }

    // Tiling writes every canvas pixel, which is why the fill above is skipped for it.
    if (tiled) {
        int32_t offsetX = tileOffset(width, source.width(), alignmentX);
        int32_t offsetY = tileOffset(height, source.height(), alignmentY);
        std::vector<int32_t> sourceColumns(size_t(width), 0);
        // Source columns are worked out once and reused for every row. The mask keeps each index
        // within 0 to width minus 1; for a power-of-two width it equals the modulo, e.g. width 64,
        // x 70, offset 0 gives column 6.
        for (int32_t x = 0; x < width; ++x) sourceColumns[size_t(x)] = (x + offsetX) & (source.width() - 1);
        for (int32_t y = 0; y < height; ++y) {
            const Pixel* from = &source.at(0, (y + offsetY) & (source.height() - 1));
            Pixel* to = &bitmap_.at(0, y);
            for (int32_t x = 0; x < width; ++x) to[x] = from[sourceColumns[size_t(x)]];
        }
    } else {
        Placement across = place(width, source.width(), alignmentX);
        Placement down = place(height, source.height(), alignmentY);
        // The block is the overlap of source and canvas, which with place() keeps every copied row
        // inside both bitmaps.
        int32_t blockWidth = std::min(source.width(), width);
        int32_t blockHeight = std::min(source.height(), height);
        for (int32_t row = 0; row < blockHeight; ++row) {
            std::copy_n(&source.at(across.source, down.source + row), blockWidth,
                        &bitmap_.at(across.target, down.target + row));
        }
    }
}

ImageSize::ImageSize(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void ImageSize::load(StreamReader& stream) {
    loadOwnSize(stream, bitmap_);
    Operator::load(stream);
}

void ImageSize::compute() {
    BitmapOperator* input = executedInput(0);
    if (!input || input == this) {
        BitmapOperator::compute();
        return;
    }
    int32_t mode = filter.getValue();
    const Bitmap& source = input->bitmapForReading();
    int32_t width = bitmap_.width();
    int32_t height = bitmap_.height();
    if (bitmap_.pixelCount() == 0) {
        return;
    }
    // An empty source gives default-initialised pixels rather than keeping the previous ones.
    if (source.pixelCount() == 0) {
        std::fill_n(bitmap_.pixels(), bitmap_.pixelCount(), Pixel{});
        return;
    }

    // 16.16 steps; 64-bit so that sources of 32768 pixels and more do not
    // overflow (the results are the same as 32-bit ones below that).
    int64_t stepX = int64_t(source.width()) * 65536 / width;
    int64_t stepY = int64_t(source.height()) * 65536 / height;
    int32_t lastColumn = source.width() - 1;
    int32_t lastRow = source.height() - 1;
    if (mode == 0) {
        // fx >> 16 never passes the last column: stepX is rounded down, so (width - 1) x stepX
        // stays below sourceWidth x 65536. Example: source 100 to width 50 gives stepX 131072
        // (2.0) and columns 0, 2, ..., 98.
        std::vector<int32_t> columns(static_cast<size_t>(width));
        int64_t fx = 0;
        for (int32_t x = 0; x < width; ++x, fx += stepX) columns[size_t(x)] = int32_t(fx >> 16);
        int64_t fy = 0;
        for (int32_t y = 0; y < height; ++y, fy += stepY) {
            const Pixel* from = &source.at(0, int32_t(fy >> 16));
            Pixel* to = &bitmap_.at(0, y);
            for (int32_t x = 0; x < width; ++x) to[x] = from[columns[size_t(x)]];
        }
    } else if (mode == 1) {
        struct Column {
            int32_t left;
            int32_t right;
            uint32_t weight;
        };
        std::vector<Column> columns(static_cast<size_t>(width));
        int64_t fx = 0;
        for (int32_t x = 0; x < width; ++x, fx += stepX) {
            auto left = int32_t(fx >> 16);
            // The right neighbour is clamped to the last column, as the row below is to the last
            // row, and the low 16 bits become the horizontal weight for bilinear.
            columns[size_t(x)] = {left, left == lastColumn ? left : left + 1, uint32_t(fx & 0xffff)};
        }
        int64_t fy = 0;
        for (int32_t y = 0; y < height; ++y, fy += stepY) {
            auto top = int32_t(fy >> 16);
            const Pixel* upper = &source.at(0, top);
            const Pixel* lower = &source.at(0, top == lastRow ? top : top + 1);
            auto wy = uint32_t(fy & 0xffff);
            Pixel* to = &bitmap_.at(0, y);
            for (int32_t x = 0; x < width; ++x) {
                const Column& c = columns[size_t(x)];
                to[x] = bilinear(upper[c.left], upper[c.right], lower[c.left], lower[c.right], c.weight, wy);
            }
        }
    }
}

}  // namespace tarnwick
