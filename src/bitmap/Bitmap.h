// Bitmap: the CPU image every bitmap operator computes, 32-bit RGBA pixels
// with row 0 at the top.
#pragma once

#include "base/MemoryBudget.h"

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

// The pixels are allocated when first asked for, so a bitmap whose size is
// replaced before it is used never holds its first size in memory.
class Bitmap {
public:
    // The largest pixel count a bitmap may hold (1 GiB of pixels). A size
    // beyond it, as a damaged stream may ask for, leaves an empty 0 x 0
    // bitmap instead of a failed allocation that every pixel loop would
    // then write through.
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 28;

    // Every pixel starts as zero bytes (transparent black).
    Bitmap(int32_t width, int32_t height);
    ~Bitmap();
    // A copy holds the same pixels and is charged to no budget; assigning
    // charges the target's budget, if it has one.
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);

    // From now on every size that resize sets or confirms is reserved from
    // budget (which must outlive this bitmap); a size the budget refuses
    // leaves an empty 0 x 0 bitmap. Sizes are decided before pixels are
    // used, so no loop ever sees its bitmap shrink under it.
    void useBudget(MemoryBudget* budget);
    // The budget this bitmap reserves from, null without one.
    MemoryBudget* budget() const { return budget_; }

    // Keeps the content when the size is unchanged; otherwise every pixel
    // becomes opaque black.
    void resize(BitmapSize size);
    // Every pixel becomes colour; memory is taken only when pixels are used.
    void fill(Pixel color);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    BitmapSize size() const { return {width_, height_}; }
    // width x height, or 0 when either is not positive.
    int32_t pixelCount() const { return count_; }

    Pixel* pixels() { return materialized(); }
    const Pixel* pixels() const { return materialized(); }
    Pixel& at(int32_t column, int32_t row) { return materialized()[size_t(row) * size_t(width_) + size_t(column)]; }
    const Pixel& at(int32_t column, int32_t row) const {
        return materialized()[size_t(row) * size_t(width_) + size_t(column)];
    }

private:
    void setSize(BitmapSize size, Pixel fill);
    // Reserves the present size; on refusal the bitmap becomes 0 x 0.
    void reserve();
    void release();
    Pixel* materialized() const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t count_ = 0;
    // What every pixel holds until the pixels exist.
    Pixel fill_{0, 0, 0, 0};
    MemoryBudget* budget_ = nullptr;
    int64_t reservedBytes_ = 0;
    // Filled on first use; empty until then (and for 0 x 0).
    mutable std::vector<Pixel> pixels_;
};

}  // namespace tarnwick
