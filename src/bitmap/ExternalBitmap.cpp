#include "bitmap/ExternalBitmap.h"

#include "core/StreamReader.h"
#include "platform/images/PngCodec.h"


namespace tarnwick {

ExternalBitmap::ExternalBitmap(int32_t width, int32_t height) : BitmapOperator(width, height) {
    bitmap_.fill(Pixel{255, 0, 0, 255});
}

void ExternalBitmap::load(StreamReader& stream) {
    if (stream.failed()) return;
    // The pixels are decoded into the bitmap itself, once the show's bitmap
    // budget has granted its size; a refused image is only read to its end.
    const BitmapSize before = bitmap_.size();
    bool placed = false;
    auto place = [&](uint32_t width, uint32_t height) -> std::span<uint8_t> {
        bitmap_.resize({int32_t(width), int32_t(height)});
        if (bitmap_.pixelCount() == 0) return {};
        placed = true;
        return {reinterpret_cast<uint8_t*>(bitmap_.pixels()), size_t(bitmap_.pixelCount()) * sizeof(Pixel)};
    };
    Expected<DecodedPng, Error> decoded =
        decodePngInPlace(std::span(stream.bytes().data() + stream.offset(), stream.remaining()), PNG_PIXEL_BUDGET,
                         place);
    if (!decoded) {
        // Half an image is no image: the bitmap goes back to what it was.
        if (placed) {
            bitmap_.resize(before);
            bitmap_.fill(Pixel{255, 0, 0, 255});
        }
        stream.fail("undecodable PNG image: " + decoded.error().message);
        return;
    }
    stream.readBytes(decoded->consumed, "a PNG image");
}

}  // namespace tarnwick
