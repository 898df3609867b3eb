#include "bitmap/Bitmap.h"

namespace tarnwick {

Bitmap::Bitmap(int32_t width, int32_t height) { allocate({width, height}, Pixel{0, 0, 0, 0}); }

void Bitmap::resize(BitmapSize size) {
    if (size == this->size()) return;
    allocate(size, Pixel{});
}

void Bitmap::allocate(BitmapSize size, Pixel fill) {
    int64_t count = size.width > 0 && size.height > 0 ? int64_t(size.width) * size.height : 0;
    if (count > MAX_PIXELS) {
        size = {0, 0};
        count = 0;
    }
    width_ = size.width;
    height_ = size.height;
    pixels_.assign(size_t(count), fill);
    pixels_.shrink_to_fit();
}

}  // namespace tarnwick
