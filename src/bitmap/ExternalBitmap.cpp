#include "bitmap/ExternalBitmap.h"

#include "core/StreamReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tarnwick {

namespace {

// What the libpng callbacks share: the bytes from the PNG's start to the end
// of the stream, how many of them libpng has taken, and its error message.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t consumed;
    char error[160];
};

struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    // 3 (RGB) or 4 (RGBA) for the formats a bitmap takes, else 0.
    int channels = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> discardedRow;
};

void readFromStream(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->consumed) png_error(png, "the stream ends inside the PNG image");
    std::memcpy(out, source->data + source->consumed, length);
    source->consumed += length;
}

void recordError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings concern ancillary data the bitmap does not use.
void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back into this function, so nothing
// here may own resources: the image buffers live in the caller's object.
bool decodePng(PngSource& source, DecodedPng& image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, recordError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source.error, sizeof source.error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readFromStream);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    if (uint64_t(image.width) * image.height > uint64_t(Bitmap::MAX_PIXELS)) {
        png_error(png, "the PNG image is larger than a bitmap may be");
    }
    int colorType = png_get_color_type(png, info);
    int channelCount = png_get_channels(png, info);
    bool eightBit = png_get_bit_depth(png, info) == 8;
    if (eightBit && colorType == PNG_COLOR_TYPE_RGB_ALPHA && channelCount == 4) image.channels = 4;
    if (eightBit && colorType == PNG_COLOR_TYPE_RGB && channelCount == 3) image.channels = 3;

    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    // Other formats are still read to the end, to find where the PNG ends.
    if (image.channels) {
        image.pixels.assign(rowBytes * image.height, 0);
    } else {
        image.discardedRow.assign(rowBytes, 0);
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < image.height; ++y) {
            png_bytep row = image.channels ? image.pixels.data() + rowBytes * y : image.discardedRow.data();
            png_read_row(png, row, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

ExternalBitmap::ExternalBitmap(int32_t width, int32_t height) : BitmapOperator(width, height) {
    std::fill_n(bitmap_.pixels(), bitmap_.pixelCount(), Pixel{255, 0, 0, 255});
}

void ExternalBitmap::load(StreamReader& stream) {
    if (stream.failed()) return;
    PngSource source{stream.bytes().data() + stream.offset(), stream.remaining(), 0, {}};
    DecodedPng image;
    if (!decodePng(source, image)) {
        stream.fail(std::string("undecodable PNG image: ") + source.error);
        return;
    }
    stream.readBytes(source.consumed, "a PNG image");
    if (!image.channels) return;

    bitmap_.resize({int32_t(image.width), int32_t(image.height)});
    Pixel* pixels = bitmap_.pixels();
    const uint8_t* from = image.pixels.data();
    int32_t count = bitmap_.pixelCount();
    if (image.channels == 4) {
        std::memcpy(pixels, from, size_t(count) * sizeof(Pixel));
    } else {
        for (int32_t i = 0; i < count; ++i, from += 3) pixels[i] = Pixel{from[0], from[1], from[2], 255};
    }
}

}  // namespace tarnwick
