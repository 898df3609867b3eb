#include "platform/images/PngWriter.h"

#include <png.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick {

Expected<void, PngWriteError> writePng(const std::string& path, int32_t width, int32_t height,
                                       std::span<const uint8_t> rgba) {
    if (width <= 0 || height <= 0) {
        return unexpected(PngWriteError{
            PngWriteErrorKind::BadSize,
            "an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be written"});
    }
    assert(rgba.size() == size_t(width) * size_t(height) * 4);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return unexpected(PngWriteError{PngWriteErrorKind::CannotOpen,
                                        std::string("cannot open for writing: ") + std::strerror(errno)});
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // Frames are written by the hundred: a larger file written several times
    // faster is the better trade.
    image.flags = PNG_IMAGE_FLAG_FAST;
    std::optional<PngWriteError> error;
    if (png_image_write_to_stdio(&image, file, 0, rgba.data(), png_int_32(width) * 4, nullptr) == 0)
        error =
            PngWriteError{PngWriteErrorKind::CannotEncode, std::string("cannot encode the image: ") + image.message};
    // The data reaches the disk only here, so a full disk shows up at close.
    if (std::fclose(file) != 0 && !error)
        error = PngWriteError{PngWriteErrorKind::CannotWrite, std::string("cannot write: ") + std::strerror(errno)};
    png_image_free(&image);
    if (!error) return {};
    // A device or pipe named as the output is not ours to remove.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return unexpected(std::move(*error));
}

}  // namespace tarnwick
