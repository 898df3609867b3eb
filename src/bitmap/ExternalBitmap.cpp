#include "bitmap/ExternalBitmap.h"

#include "core/StreamReader.h"
#include "platform/images/PngCodec.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

ExternalBitmap::ExternalBitmap(int32_t width, int32_t height) : BitmapOperator(width, height) {
    bitmap_.fill(Pixel{255, 0, 0, 255});
}

void ExternalBitmap::load(StreamReader& stream) {
    if (stream.failed()) return;
    Expected<DecodedPng, Error> decoded =
        decodePng(std::span(stream.bytes().data() + stream.offset(), stream.remaining()), PngPixels::RgbOrRgbaAsStored,
                  PNG_PIXEL_BUDGET);
    if (!decoded) {
        stream.fail("undecodable PNG image: " + decoded.error().message);
        return;
    }
    const DecodedPng& image = *decoded;
    stream.readBytes(image.consumed, "a PNG image");
    if (!image.channels) return;

    bitmap_.resize({int32_t(image.width), int32_t(image.height)});
    // The show's bitmap budget may have refused the size: the bitmap is
    // empty then, with no pixels to copy into.
    int32_t count = bitmap_.pixelCount();
    if (count == 0) return;
    Pixel* pixels = bitmap_.pixels();
    const uint8_t* from = image.pixels.data();
    if (image.channels == 4) {
        std::memcpy(pixels, from, size_t(count) * sizeof(Pixel));
    } else {
        for (int32_t i = 0; i < count; ++i, from += 3) pixels[i] = Pixel{from[0], from[1], from[2], 255};
    }
}

}  // namespace tarnwick
