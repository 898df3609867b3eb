#include "base/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tarnwick {

FileBytes readFileBytes(const std::filesystem::path& path) {
    FileBytes result;
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        result.error = "cannot read the file: it is a directory";
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.error = std::string("cannot open the file: ") + std::strerror(errno);
        return result;
    }
    result.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        result.bytes.clear();
        result.error = "cannot read the file";
    }
    return result;
}

}  // namespace tarnwick
