// PngWriter: saves an RGBA image as a PNG file, for frames rendered to disk
// and for comparing rendered frames in tests.
#pragma once

#include "base/Expected.h"

#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

enum class PngWriteErrorKind {
    // Width or height not positive.
    BadSize,
    // The file cannot be created.
    CannotOpen,
    // libpng refused the image.
    CannotEncode,
    // The bytes did not reach the file (a full disk, an I/O error).
    CannotWrite,
};

struct PngWriteError {
    PngWriteErrorKind kind;
    // "cannot open for writing: Permission denied" and the like, without the
    // path, which the caller names.
    std::string message;
};

// Writes width x height pixels of 4 bytes (red, green, blue, alpha), top row
// first, as an 8-bit RGBA PNG. rgba must hold exactly that many bytes. No
// partial file is left behind.
Expected<void, PngWriteError> writePng(const std::string& path, int32_t width, int32_t height,
                                       std::span<const uint8_t> rgba);

}  // namespace tarnwick
