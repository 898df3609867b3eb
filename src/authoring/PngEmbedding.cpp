#include "authoring/PngEmbedding.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace tarnwick {

namespace {

constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t bigEndian32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

// What the libpng callbacks share. libpng reports errors by a long jump, so
// the functions that set one up own no resources of their own: buffers live
// in objects of their callers.
struct PngIo {
    std::span<const uint8_t> input;
    size_t consumed = 0;
    std::vector<uint8_t>* output = nullptr;
    char error[160] = {};
};

void readInput(png_structp png, png_bytep out, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (length > io->input.size() - io->consumed) png_error(png, "the file ends inside the image");
    std::memcpy(out, io->input.data() + io->consumed, length);
    io->consumed += length;
}

void writeOutput(png_structp png, png_bytep data, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    io->output->insert(io->output->end(), data, data + length);
}

void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->error, sizeof io->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about ancillary chunks, which the image does not need.
void ignoreWarning(png_structp, png_const_charp) {}

struct DecodedRgba {
    uint32_t width = 0;
    uint32_t height = 0;
    bool playable = false;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
};

// Decodes the whole image, expanded to 8-bit RGBA, and notes whether it is
// stored in a format the player decodes itself.
bool decodeAsRgba(PngIo& io, DecodedRgba& image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, recordError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(io.error, sizeof io.error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, readInput);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    image.playable = bitDepth == 8 && (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA);

    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != size_t(image.width) * 4) png_error(png, "the image does not expand to 8-bit RGBA");
    image.pixels.assign(rowBytes * image.height, 0);
    image.rows.resize(image.height);
    for (uint32_t y = 0; y < image.height; ++y) image.rows[y] = image.pixels.data() + rowBytes * y;
    png_read_image(png, image.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encodeRgba(PngIo& io, DecodedRgba& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, recordError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(io.error, sizeof io.error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &io, writeOutput, flushNothing);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, image.rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<size_t> embeddedPngLength(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof SIGNATURE || std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE) != 0) {
        return std::nullopt;
    }
    size_t at = sizeof SIGNATURE;
    // Each chunk: length, type, data, CRC.
    while (bytes.size() - at >= 12) {
        uint64_t dataLength = bigEndian32(bytes.data() + at);
        if (dataLength > bytes.size() - at - 12) return std::nullopt;
        bool end = std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(dataLength);
        if (end) return at;
    }
    return std::nullopt;
}

bool isPlayablePng(std::span<const uint8_t> png) {
    // The first chunk is IHDR; bit depth and colour type follow its width
    // and height.
    if (png.size() < 8 + 8 + 13 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
    uint8_t bitDepth = png[24];
    uint8_t colorType = png[25];
    return bitDepth == 8 && (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA);
}

Expected<std::vector<uint8_t>, std::string> prepareImageFile(std::span<const uint8_t> file) {
    std::optional<size_t> length = embeddedPngLength(file);
    if (!length) return unexpected(std::string("not a complete PNG file"));
    PngIo io;
    io.input = file.first(*length);
    DecodedRgba image;
    if (!decodeAsRgba(io, image)) return unexpected(std::string("the PNG does not decode: ") + io.error);
    if (image.playable) return std::vector<uint8_t>(file.begin(), file.begin() + long(*length));
    std::vector<uint8_t> converted;
    io.output = &converted;
    if (!encodeRgba(io, image)) {
        return unexpected(std::string("the PNG cannot be converted to 8-bit RGBA: ") + io.error);
    }
    return converted;
}

}  // namespace tarnwick
