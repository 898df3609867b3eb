/*
 * Holds a bitmap's size and a fill colour, and builds the pixel vector only when materialized() is
 * asked for pixels, filling it with that colour. Memory is charged to a MemoryBudget through
 * reserve and given back through release. setSize and useBudget release before they change
 * anything, and a refused reservation turns the bitmap into 0 x 0. The pixel count is kept apart
 * from width and height, so a non-positive or oversized size reads as no pixels.
 */
#include "bitmap/Bitmap.h"

#include <cstdio>

namespace tarnwick {

// No budget is set yet, so this reserves nothing; the first resize that confirms the size does.
Bitmap::Bitmap(int32_t width, int32_t height) { setSize({width, height}, Pixel{0, 0, 0, 0}); }

Bitmap::~Bitmap() { release(); }

// budget_ and reservedBytes_ keep their defaults, so the copy charges nothing and gives nothing
// back when released.
Bitmap::Bitmap(const Bitmap& other)
    : width_(other.width_), height_(other.height_), count_(other.count_), fill_(other.fill_),
      pixels_(other.pixels_) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this == &other) return *this;
    // Returns the target's own reservation before the new size is charged, so the two never count
    // against the budget at once.
    release();
    width_ = other.width_;
    height_ = other.height_;
    count_ = other.count_;
    fill_ = other.fill_;
    pixels_ = other.pixels_;
    reserve();
    return *this;
}

void Bitmap::useBudget(MemoryBudget* budget) {
    release();
    budget_ = budget;
}

void Bitmap::resize(BitmapSize size) {
    if (size != this->size()) {
        setSize(size, Pixel{});
    } else if (reservedBytes_ == 0) {
        // The size given at construction is reserved when it is first
        // confirmed, which every execute does before it uses the pixels.
        reserve();
    }
}

void Bitmap::fill(Pixel color) {
    pixels_.clear();
    pixels_.shrink_to_fit();
    fill_ = color;
}

void Bitmap::setSize(BitmapSize size, Pixel fill) {
    // The product is taken in 64 bits: 65536 x 65536 gives 2^32, which is over MAX_PIXELS and
    // becomes 0 x 0 instead of wrapping.
    int64_t count = size.width > 0 && size.height > 0 ? int64_t(size.width) * size.height : 0;
    if (count > MAX_PIXELS) {
        size = {0, 0};
        count = 0;
    }
    release();
    width_ = size.width;
    height_ = size.height;
    count_ = int32_t(count);
    fill_ = fill;
    reserve();
}

void Bitmap::reserve() {
    if (!budget_ || count_ == 0) return;
    int64_t bytes = int64_t(count_) * int64_t(sizeof(Pixel));
    if (budget_->take(bytes, this)) {
        reservedBytes_ = bytes;
        return;
    }
    if (budget_->tellRefusals && !budget_->told) {
        budget_->told = true;
        std::fprintf(stderr,
                     "tarnwick: the show's bitmaps would hold more than %lld bytes; a %d x %d bitmap is left empty\n",
                     static_cast<long long>(budget_->limit()), width_, height_);
    }
    width_ = 0;
    height_ = 0;
    count_ = 0;
}

void Bitmap::release() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    if (budget_) budget_->give(reservedBytes_);
    reservedBytes_ = 0;
}

Pixel* Bitmap::materialized() const {
    if (pixels_.size() != size_t(count_)) pixels_.assign(size_t(count_), fill_);
    return pixels_.data();
}

}  // namespace tarnwick
