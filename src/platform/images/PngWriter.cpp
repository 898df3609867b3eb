#include "platform/images/PngWriter.h"

#include "base/Assert.h"
#include "platform/images/PngCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick {

Expected<void, Error> writePng(const std::string& path, int32_t width, int32_t height, std::span<const uint8_t> rgba) {
    if (width <= 0 || height <= 0) {
        return unexpectedError(
            ErrorKind::BadImage,
            "an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be written",
            ErrorPlace::inFile(path));
    }
    TARNWICK_ASSERT(rgba.size() == size_t(width) * size_t(height) * 4, "the pixels are not width x height RGBA");

    // Encoded first, so a refused image leaves no file at all.
    auto encoded = encodePng(uint32_t(width), uint32_t(height), rgba, PngCompression::Fast);
    if (!encoded) {
        return unexpectedError(ErrorKind::BadImage, "cannot encode the image: " + encoded.error().message,
                               ErrorPlace::inFile(path));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return unexpectedError(ErrorKind::FileUnwritable,
                               std::string("cannot open for writing: ") + std::strerror(errno),
                               ErrorPlace::inFile(path));
    }
    std::optional<Error> error;
    auto cannotWrite = [&] {
        return Error{ErrorKind::FileUnwritable, ErrorPlace::inFile(path),
                     std::string("cannot write: ") + std::strerror(errno)};
    };
    if (std::fwrite(encoded->data(), 1, encoded->size(), file) != encoded->size()) error = cannotWrite();
    // The data reaches the disk only here, so a full disk shows up at close.
    if (std::fclose(file) != 0 && !error) error = cannotWrite();
    if (!error) return {};
    // A device or pipe named as the output is not ours to remove.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return unexpected(std::move(*error));
}

}  // namespace tarnwick
