// FileBytes: reading a whole file into memory, with the system's reason when
// it cannot be read, for messages that name the file and say why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {

struct FileBytes {
    std::vector<uint8_t> bytes;
    // Empty when the file was read; otherwise "cannot open the file: No such
    // file or directory" and the like, without the path.
    std::string error;
};

FileBytes readFileBytes(const std::filesystem::path& path);

}  // namespace tarnwick
