#include "authoring/PngEmbedding.h"

#include "platform/images/PngCodec.h"

#include <cstring>

namespace tarnwick {

namespace {

constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t bigEndian32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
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
    return bitDepth == 8 && (colorType == PNG_TRUECOLOR || colorType == PNG_TRUECOLOR_ALPHA);
}

Expected<std::vector<uint8_t>, Error> prepareImageFile(std::span<const uint8_t> file) {
    std::optional<size_t> length = embeddedPngLength(file);
    if (!length) return unexpectedError(ErrorKind::BadImage, "not a complete PNG file");
    Expected<DecodedPng, Error> image = decodePng(file.first(*length), PngPixels::ExpandedToRgba, PNG_PIXEL_BUDGET);
    if (!image) return unexpectedError(ErrorKind::BadImage, "the PNG does not decode: " + image.error().message);
    // The player finds where an embedded image ends by its chunks; bytes it
    // would cut elsewhere, or could not show, are written anew from the
    // pixels, which gives chunks it reads as they are meant.
    auto playable = [](const std::vector<uint8_t>& png) {
        return isPlayablePng(png) && embeddedPngLength(png) == png.size();
    };
    std::vector<uint8_t> kept(file.begin(), file.begin() + long(*length));
    if (image->rgbOrRgba && playable(kept)) return kept;
    Expected<std::vector<uint8_t>, Error> converted = encodePng(image->width, image->height, image->pixels);
    if (!converted) {
        return unexpectedError(ErrorKind::BadImage,
                               "the PNG cannot be converted to 8-bit RGBA: " + converted.error().message);
    }
    if (!playable(*converted)) {
        return unexpectedError(ErrorKind::BadImage, "the PNG cannot be embedded so that the player reads it");
    }
    return std::move(*converted);
}

}  // namespace tarnwick
