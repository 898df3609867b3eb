// ShowFile: a show given on the command line, as a compiled stream or as
// text-format source, told apart by content; a source is compiled in memory.
#pragma once

#include "authoring/ShowModel.h"
#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// Source text never holds a NUL byte; every stream does in its first four
// bytes (its length or the loader's magic), so one byte tells them apart.
bool looksLikeShowSource(std::span<const uint8_t> bytes);

struct ShowFile {
    std::vector<uint8_t> stream;
    // The show as records: the source's own names for a source, the
    // decoder's names for a stream.
    ShowModel model;
    bool fromSource = false;
};

// Errors are one line for the user, naming the file and, for a source, the
// line and column.
Expected<ShowFile, std::string> readShowFile(const std::filesystem::path& path);

}  // namespace tarnwick
