// PngWriter: saves an RGBA image as a PNG file, for frames rendered to disk
// and for comparing rendered frames in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarnwick {

// Writes width x height pixels of 4 bytes (red, green, blue, alpha), top row
// first, as an 8-bit RGBA PNG. rgba must hold exactly that many bytes.
// Returns nothing on success, otherwise "path: reason"; no partial file is
// left behind.
std::optional<std::string> writePng(const std::string& path, int32_t width, int32_t height,
                                    std::span<const uint8_t> rgba);

}  // namespace tarnwick
