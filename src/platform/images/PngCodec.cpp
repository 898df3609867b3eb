/*
 * Decodes and encodes PNG images in memory through libpng, with read and write callbacks over a
 * PngIo. decodeInto does the work for both decode functions: it reads the header and refuses
 * images that are over the pixel budget or larger than their compressed data could fill. It then
 * sets the pixel transforms and reads every row into an owned vector, into memory the caller
 * places, or into one scratch row. libpng errors long-jump back into the setjmp of decodeInto or
 * encodeInto, with the message kept in PngIo::error, and the public functions turn that into a
 * BadImage error. The fast encoder skips libpng and writes the chunks itself around a libdeflate
 * zlib stream.
 */
#include "platform/images/PngCodec.h"

#include "base/Assert.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace tarnwick {

// The header names these colour types without including png.h; this checks at compile time that
// its values agree with libpng's.
static_assert(PNG_TRUECOLOR == PNG_COLOR_TYPE_RGB && PNG_TRUECOLOR_ALPHA == PNG_COLOR_TYPE_RGB_ALPHA);

namespace {

// What the libpng callbacks share. libpng reports errors by a long jump, so
// the functions that set one up own no resources: buffers live in objects
// of their callers.
struct PngIo {
    std::span<const uint8_t> input;
    // Bytes handed to libpng so far; it never exceeds input.size(), and it becomes
    // DecodedPng::consumed.
    size_t consumed = 0;
    std::vector<uint8_t>* output = nullptr;
    // Filled by recordError or the out-of-memory paths; longer messages are cut to 159 characters.
    char error[160] = {};
};

void readInput(png_structp png, png_bytep out, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // Because consumed never passes the end, the subtraction cannot wrap; a short read jumps out
    // through png_error instead of copying.
    if (length > io->input.size() - io->consumed) png_error(png, "the data ends inside the PNG image");
    std::memcpy(out, io->input.data() + io->consumed, length);
    io->consumed += length;
}

void writeOutput(png_structp png, png_bytep data, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    io->output->insert(io->output->end(), data, data + length);
}

void flushNothing(png_structp) {}

uint32_t bigEndian32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

// The bytes of compressed pixel data (IDAT chunks) the input holds: the
// chunks are walked as far as they fit, the signature already checked by
// libpng.
uint64_t compressedPixelBytes(std::span<const uint8_t> input) {
    uint64_t total = 0;
    size_t at = 8;
    while (input.size() >= at && input.size() - at >= 12) {
        uint64_t length = bigEndian32(input.data() + at);
        // A chunk whose data runs past the input ends the walk, so a truncated IDAT adds nothing.
        if (length > input.size() - at - 12) break;
        if (std::memcmp(input.data() + at + 4, "IDAT", 4) == 0) total += length;
        if (std::memcmp(input.data() + at + 4, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    return total;
}

// Deflate cannot expand a byte of input into more than about 1032 bytes of
// output; a header claiming more rows than its data could fill is refused
// before any buffer is made for them.
constexpr uint64_t MAX_INFLATE_RATIO = 1032;
// Added to the bound so that an image with very little compressed data is not refused for a small
// absolute size.
constexpr uint64_t INFLATE_SLACK = 4096;

// Never returns: it jumps back to the setjmp of whichever of decodeInto or encodeInto created the
// struct, whose error pointer is the PngIo.
void recordError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->error, sizeof io->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings concern ancillary chunks, which the pixels do not need.
void ignoreWarning(png_structp, png_const_charp) {}

bool decodeInto(PngIo& io, PngPixels wanted, uint64_t maxPixels, const PngPixelPlace* place, DecodedPng& image,
                std::vector<uint8_t>& discardedRow) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, recordError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Either allocation failing is handled here, before any jump target exists, with a message of
    // its own.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(io.error, sizeof io.error, "out of memory");
        return false;
    }
    // setjmp returns nonzero when libpng jumps back after an error; only the libpng structs need
    // freeing, since the buffers belong to the callers.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, readInput);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    // The product is taken in 64 bits, so no two 32-bit sizes overflow it. For example, 10000 x
    // 10000 = 100,000,000 is over the 67,108,864 budget.
    if (uint64_t(image.width) * image.height > maxPixels) png_error(png, "the PNG image has too many pixels");
    // Each stored row is its bytes plus one filter byte. For 1000 x 1000 RGBA that is 4001 x 1000
    // = 4,001,000 bytes, which needs at least 3,873 compressed IDAT bytes under the bound.
    const uint64_t storedBytes = (uint64_t(png_get_rowbytes(png, info)) + 1) * image.height;
    if (storedBytes > compressedPixelBytes(io.input) * MAX_INFLATE_RATIO + INFLATE_SLACK) {
        png_error(png, "the PNG header claims more pixels than its data can hold");
    }
    const int colorType = png_get_color_type(png, info);
    // Judged from the header before any transform, so it tells what the file stores.
    image.rgbOrRgba = png_get_bit_depth(png, info) == 8 &&
                      (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA);
    // Palettes and low bit depths are expanded, 16-bit samples are scaled to 8, and grey becomes
    // RGB. An opaque alpha is added only where there is no alpha channel, so every pixel comes out
    // as 4 bytes.
    if (wanted == PngPixels::ExpandedToRgba) {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        image.channels = 4;
    } else if (image.rgbOrRgba) {
        image.channels = png_get_channels(png, info);
    }
    // In-place decoding always writes RGBA: RGB gains an opaque alpha and RGBA is unchanged.
    if (place && image.rgbOrRgba) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        image.channels = 4;
    }

    // This is 7 for an Adam7 image and 1 otherwise. Each pass reads every row into the same
    // buffer, where libpng combines it with the pixels of the earlier passes.
    const int passes = png_set_interlace_handling(png);
    // Updates the info so the row bytes read next account for the transforms.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Other formats are still read to the end, to find where the image ends.
    uint8_t* pixels = nullptr;
    if (image.channels) {
        if (rowBytes != size_t(image.width) * size_t(image.channels)) png_error(png, "unexpected row size");
        if (place) {
            std::span<uint8_t> placed = (*place)(image.width, image.height);
            // Memory that is placed must match the transformed rows exactly.
            if (!placed.empty() && placed.size() != rowBytes * image.height) png_error(png, "unexpected pixel room");
            pixels = placed.data();
            // No memory from place means no pixels: the rows go to the scratch row and channels
            // reports 0.
            if (!pixels) image.channels = 0;
        } else {
            image.pixels.assign(rowBytes * image.height, 0);
            pixels = image.pixels.data();
        }
    }
    // With no destination, every row is still decoded into one scratch row, so the data is checked
    // and the end chunk reached.
    if (!pixels) discardedRow.assign(rowBytes, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < image.height; ++y) {
            png_bytep row = pixels ? pixels + rowBytes * y : discardedRow.data();
            png_read_row(png, row, nullptr);
        }
    }
    // Reading through the end chunk makes consumed cover the whole image, so a caller can find the
    // bytes that follow it.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    appendBigEndian32(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, starting at typeAt, but not the length.
    appendBigEndian32(out, uint32_t(libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt)));
}

// An 8-bit RGBA PNG of unfiltered rows, the image data compressed at
// libdeflate's fastest level.
Expected<std::vector<uint8_t>, Error> encodeFast(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
    const size_t rowBytes = size_t(width) * 4;
    // One filter byte goes in front of each row. A width of 2 gives 8 pixel bytes and 9 stored
    // bytes per row.
    std::vector<uint8_t> raw((rowBytes + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + (rowBytes + 1) * y;
        row[0] = 0;  // filter type None
        std::memcpy(row + 1, rgba.data() + rowBytes * y, rowBytes);
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    if (!compressor) return unexpected(Error{ErrorKind::BadImage, {}, "out of memory"});
    // Sized by libdeflate's bound, so compression cannot run out of room; a length of 0 still
    // means it failed.
    std::vector<uint8_t> compressed(libdeflate_zlib_compress_bound(compressor, raw.size()));
    const size_t length =
        libdeflate_zlib_compress(compressor, raw.data(), raw.size(), compressed.data(), compressed.size());
    libdeflate_free_compressor(compressor);
    if (length == 0) return unexpected(Error{ErrorKind::BadImage, {}, "the image data did not compress"});

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The fixed overhead is the 8-byte signature, 25 for IHDR, 12 for the IDAT framing and 12 for
    // IEND, so 57 bytes fit in the 64 spare.
    png.reserve(length + 64);
    std::vector<uint8_t> header;
    appendBigEndian32(header, width);
    appendBigEndian32(header, height);
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0});  // depth, colour, deflate, filters, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", std::span(compressed.data(), length));
    appendChunk(png, "IEND", {});
    return png;
}

// Uses the same jump pattern as decodeInto; the row pointers and the output vector belong to the
// caller.
bool encodeInto(PngIo& io, uint32_t width, uint32_t height, std::vector<png_bytep>& rows) {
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
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Refused images come back as BadImage carrying the message that libpng or the size checks left in
// io.error.
Expected<DecodedPng, Error> decodePng(std::span<const uint8_t> bytes, PngPixels pixels, uint64_t maxPixels) {
    PngIo io;
    io.input = bytes;
    DecodedPng image;
    std::vector<uint8_t> discardedRow;
    if (!decodeInto(io, pixels, maxPixels, nullptr, image, discardedRow))
        return unexpected(Error{ErrorKind::BadImage, {}, io.error});
    image.consumed = io.consumed;
    return image;
}

Expected<DecodedPng, Error> decodePngInPlace(std::span<const uint8_t> bytes, uint64_t maxPixels,
                                             const PngPixelPlace& place) {
    PngIo io;
    io.input = bytes;
    DecodedPng image;
    std::vector<uint8_t> discardedRow;
    if (!decodeInto(io, PngPixels::RgbOrRgbaAsStored, maxPixels, &place, image, discardedRow)) {
        return unexpected(Error{ErrorKind::BadImage, {}, io.error});
    }
    image.consumed = io.consumed;
    return image;
}

Expected<std::vector<uint8_t>, Error> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                                                PngCompression compression) {
    TARNWICK_ASSERT(rgba.size() == size_t(width) * height * 4, "the pixels are not width x height RGBA");
    if (compression == PngCompression::Fast) return encodeFast(width, height, rgba);
    std::vector<uint8_t> encoded;
    // Row pointers are needed only by the libpng path; the fast path reads rgba directly.
    std::vector<png_bytep> rows(height);
    // libpng takes rows as non-const pointers but only reads them.
    for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba.data() + size_t(width) * 4 * y);
    PngIo io;
    io.output = &encoded;
    if (!encodeInto(io, width, height, rows)) return unexpected(Error{ErrorKind::BadImage, {}, io.error});
    return encoded;
}

}  // namespace tarnwick
