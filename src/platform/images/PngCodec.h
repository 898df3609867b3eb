// PngCodec: PNG images decoded from and encoded to bytes in memory, for the
// images a show stream embeds and for image files prepared for embedding.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// The colour types of a PNG header for 8-bit RGB and RGBA images.
inline constexpr uint8_t PNG_TRUECOLOR = 2;
inline constexpr uint8_t PNG_TRUECOLOR_ALPHA = 6;

enum class PngPixels {
    // 8-bit RGB and RGBA images as stored, 3 or 4 bytes a pixel; an image in
    // any other format is still read to its end, but gives no pixels.
    RgbOrRgbaAsStored,
    // Every format expanded to 8-bit RGBA.
    ExpandedToRgba,
};

struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    // Stored as 8-bit RGB or RGBA.
    bool rgbOrRgba = false;
    // Bytes per pixel of pixels; 0 when there are none.
    int32_t channels = 0;
    // Top row first, rows tightly packed.
    std::vector<uint8_t> pixels;
    // The input bytes the image took, through its end chunk.
    size_t consumed = 0;
};

// The most pixels a show image may have (256 MiB as RGBA): far above any
// image a show carries, low enough that decoding one stays within memory.
inline constexpr uint64_t PNG_PIXEL_BUDGET = uint64_t(1) << 26;

// Errors are BadImage, with libpng's reason.

// Decodes the PNG image at the start of bytes; an image of more than
// maxPixels pixels, or whose header claims more rows than its compressed
// data could hold, is refused before its pixels are read.
Expected<DecodedPng, Error> decodePng(std::span<const uint8_t> bytes, PngPixels pixels, uint64_t maxPixels);

// Where decodePngInPlace puts the pixels: given the image's size, width x
// height x 4 bytes, or an empty span to read the image to its end without
// them (when no memory may be spent on it).
using PngPixelPlace = std::function<std::span<uint8_t>(uint32_t width, uint32_t height)>;

// Decodes an 8-bit RGB or RGBA image straight into the memory place gives,
// as RGBA (RGB made opaque), so an image is held once rather than decoded
// and copied. Images in other formats are read to their end without asking
// for memory. The result carries no pixels; channels is 4 where they were
// written.
Expected<DecodedPng, Error> decodePngInPlace(std::span<const uint8_t> bytes, uint64_t maxPixels,
                                             const PngPixelPlace& place);

// How hard the encoder works on the size: images stored in a show are
// written once and read on every load (libpng, zlib's default level); frames
// rendered to disk come by the hundred, and a somewhat larger file written
// several times as fast is the better trade there (unfiltered rows, the
// fastest level of libdeflate).
enum class PngCompression { Small, Fast };

// width x height pixels of 4 bytes (red, green, blue, alpha), top row first,
// as the bytes of an 8-bit RGBA PNG file.
Expected<std::vector<uint8_t>, Error> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                                                PngCompression compression = PngCompression::Small);

}  // namespace tarnwick
