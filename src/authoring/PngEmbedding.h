// PNG images for the stream: where an embedded PNG ends, whether the player
// decodes it, and the preparation of an image file for embedding.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// The length of the PNG at the start of bytes, from the signature through
// the IEND chunk (the bytes the player's decoder consumes), or nothing when
// bytes do not start with a complete chunk sequence.
std::optional<size_t> embeddedPngLength(std::span<const uint8_t> bytes);

// True for 8-bit RGB and RGBA images, the only formats the player shows; any
// other image stays the red fallback.
bool isPlayablePng(std::span<const uint8_t> png);

// An image file as it goes into the stream: decoded once to make sure it is
// sound; 8-bit RGB and RGBA files go in byte for byte (up to their IEND
// chunk), every other format (palette, grey, 16-bit) converted to 8-bit RGBA.
// The error (BadImage) says why the file cannot go in.
Expected<std::vector<uint8_t>, Error> prepareImageFile(std::span<const uint8_t> file);

}  // namespace tarnwick
