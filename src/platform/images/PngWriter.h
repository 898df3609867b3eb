// PngWriter: saves an RGBA image as a PNG file, for frames rendered to disk
// and for comparing rendered frames in tests.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

// Writes width x height pixels of 4 bytes (red, green, blue, alpha), top row
// first, as an 8-bit RGBA PNG. rgba must hold exactly that many bytes. No
// partial file is left behind. Errors are placed at the path: BadImage for
// a size that is not positive or an image libpng refuses, FileUnwritable
// when the file cannot be created or the bytes do not reach it.
Expected<void, Error> writePng(const std::string& path, int32_t width, int32_t height, std::span<const uint8_t> rgba);

}  // namespace tarnwick
