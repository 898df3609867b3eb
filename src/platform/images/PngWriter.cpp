#include "platform/images/PngWriter.h"

#include <png.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tarnwick {

std::optional<std::string> writePng(const std::string& path, int32_t width, int32_t height,
                                    std::span<const uint8_t> rgba) {
    if (width <= 0 || height <= 0) {
        return path + ": an image of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels cannot be written";
    }
    assert(rgba.size() == size_t(width) * size_t(height) * 4);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return path + ": cannot open for writing: " + std::strerror(errno);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    bool encoded = png_image_write_to_stdio(&image, file, 0, rgba.data(), png_int_32(width) * 4, nullptr) != 0;
    std::string reason = encoded ? std::string() : std::string("cannot encode the image: ") + image.message;
    // The data reaches the disk only here, so a full disk shows up at close.
    if (std::fclose(file) != 0 && encoded) reason = std::string("cannot write: ") + std::strerror(errno);
    png_image_free(&image);
    if (reason.empty()) return std::nullopt;
    // A device or pipe named as the output is not ours to remove.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return path + ": " + reason;
}

}  // namespace tarnwick
