// Bitmap: the CPU image every bitmap operator computes, 32-bit RGBA pixels
// with row 0 at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

// Bytes in memory order red, green, blue, alpha: read as a little-endian word
// a pixel is 0xAABBGGRR. The default is opaque black.
struct Pixel {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    friend bool operator==(const Pixel&, const Pixel&) = default;
};
static_assert(sizeof(Pixel) == 4);

struct BitmapSize {
    int32_t width;
    int32_t height;

    friend bool operator==(const BitmapSize&, const BitmapSize&) = default;
};

inline constexpr BitmapSize defaultBitmapSize{512, 512};

class Bitmap {
public:
    // The largest pixel count a bitmap may hold (1 GiB of pixels). A size
    // beyond it, as a damaged stream may ask for, leaves an empty 0 x 0
    // bitmap instead of a failed allocation that every pixel loop would
    // then write through.
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 28;

    // Every pixel starts as zero bytes (transparent black).
    Bitmap(int32_t width, int32_t height);

    // Keeps the content when the size is unchanged; otherwise every pixel
    // becomes opaque black.
    void resize(BitmapSize size);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    BitmapSize size() const { return {width_, height_}; }
    // width x height, or 0 when either is not positive.
    int32_t pixelCount() const { return int32_t(pixels_.size()); }

    Pixel* pixels() { return pixels_.data(); }
    const Pixel* pixels() const { return pixels_.data(); }
    Pixel& at(int32_t column, int32_t row) { return pixels_[size_t(row) * size_t(width_) + size_t(column)]; }
    const Pixel& at(int32_t column, int32_t row) const {
        return pixels_[size_t(row) * size_t(width_) + size_t(column)];
    }

private:
    void allocate(BitmapSize size, Pixel fill);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace tarnwick
