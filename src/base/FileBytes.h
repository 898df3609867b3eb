// FileBytes: reading a whole file into memory, with the system's reason when
// it cannot be read, for messages that name the file and say why.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {

// Far beyond any show, source or image, and small enough that holding one in
// memory (and a copy of it) stays within what the player may use.
inline constexpr uint64_t MAX_FILE_BYTES = uint64_t(1) << 30;

// Reads a regular file of at most maxBytes. Anything else (a directory, a
// FIFO, a device) is refused without waiting for data, and so is a file whose
// size changes while it is read. The error (FileMissing, FileUnreadable,
// NotAFile, FileTooLarge, FileChanged) is placed at the path; its message ("cannot open the file: No such file or
// directory") leaves the path out for callers that name it in their terms.
Expected<std::vector<uint8_t>, Error> readFileBytes(const std::filesystem::path& path,
                                                    uint64_t maxBytes = MAX_FILE_BYTES);

}  // namespace tarnwick
