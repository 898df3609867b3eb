// FileBytes: reading a whole file into memory, with the system's reason when
// it cannot be read, for messages that name the file and say why.
#pragma once

#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {

struct FileError {
    // The errno value of the failure (ENOENT, EISDIR, ...).
    int systemError = 0;
    // "cannot open the file: No such file or directory" and the like, without
    // the path, which the caller names in its own terms.
    std::string message;
};

Expected<std::vector<uint8_t>, FileError> readFileBytes(const std::filesystem::path& path);

}  // namespace tarnwick
