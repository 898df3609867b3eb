#include "base/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tarnwick {

Expected<std::vector<uint8_t>, FileError> readFileBytes(const std::filesystem::path& path) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        return unexpected(FileError{EISDIR, "cannot read the file: it is a directory"});
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        int error = errno;
        return unexpected(FileError{error, std::string("cannot open the file: ") + std::strerror(error)});
    }
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
    if (file.bad()) return unexpected(FileError{EIO, "cannot read the file"});
    return bytes;
}

}  // namespace tarnwick
