// StoredBitmap: a bitmap operator holding pixels a test sets directly, to
// feed the operators under test with small hand-made inputs.
#pragma once

#include "bitmap/BitmapOperator.h"

#include <functional>
#include <ostream>
#include <random>
#include <vector>

namespace tarnwick {

// Readable failure messages for pixel comparisons.
inline void PrintTo(const Pixel& p, std::ostream* os) {
    *os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

}  // namespace tarnwick

namespace tarnwick::test {

class StoredBitmap final : public BitmapOperator {
public:
    StoredBitmap(int32_t width, int32_t height, const std::function<Pixel(int32_t x, int32_t y)>& pixelAt)
        : BitmapOperator(width, height) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) bitmap_.at(x, y) = pixelAt(x, y);
        }
        markClean();
    }
    StoredBitmap(int32_t width, int32_t height, Pixel fill)
        : StoredBitmap(width, height, [fill](int32_t, int32_t) { return fill; }) {}
    // Pixels in memory order, row 0 first.
    StoredBitmap(int32_t width, int32_t height, const std::vector<Pixel>& pixels)
        : StoredBitmap(width, height, [&](int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }) {}

    int32_t typeId() const override { return -1; }
    void compute() override {}
    void adjustSize() override {}
};

inline std::vector<Pixel> randomPixels(std::mt19937& random, size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels) {
        p = Pixel{uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random))};
    }
    return pixels;
}

inline std::vector<Pixel> pixelsOf(const Bitmap& bitmap) {
    return std::vector<Pixel>(bitmap.pixels(), bitmap.pixels() + bitmap.pixelCount());
}

// A pixel that names its own position, so a test can tell where an output
// pixel was read from.
inline Pixel positionPixel(int32_t x, int32_t y) { return Pixel{uint8_t(x), uint8_t(y), uint8_t(x * 16 + y), 255}; }

}  // namespace tarnwick::test
