// SourceFiles: the files a show source names (images, and whatever else comes
// to be read from disk), read relative to the source's folder. Every file
// asked for is noted, whether it could be read or not, so that whoever
// watches a source for changes knows which other files to watch.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"
#include "base/FileBytes.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarnwick {

class SourceFiles {
public:
    explicit SourceFiles(std::filesystem::path baseDirectory) : baseDirectory_(std::move(baseDirectory)) {}

    // The path as it is opened: relative paths start at the base directory.
    std::filesystem::path resolve(std::string_view path) const { return baseDirectory_ / path; }

    // Reads the file at resolve(path) and notes it: the bytes provided for
    // it, if any, else the disk's.
    Expected<std::vector<uint8_t>, Error> read(std::string_view path);

    // Bytes that stand for a file instead of the disk's, so that a source
    // edited in memory compiles with its edited includes. Matched by the
    // lexically normal form of the resolved path.
    void provide(const std::filesystem::path& resolved, std::vector<uint8_t> bytes) {
        provided_[resolved.lexically_normal()] = std::move(bytes);
    }

    // Every file read or tried so far, resolved, each once, in the order of
    // the first attempt.
    const std::vector<std::filesystem::path>& referenced() const { return referenced_; }

private:
    std::filesystem::path baseDirectory_;
    std::vector<std::filesystem::path> referenced_;
    std::map<std::filesystem::path, std::vector<uint8_t>> provided_;
    // The same paths as strings, so that noting a file costs the same
    // however many came before it.
    std::unordered_set<std::string> noted_;
};

}  // namespace tarnwick
