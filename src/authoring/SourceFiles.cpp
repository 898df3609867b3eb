/*
 * Reads a file by path, noting its resolved path once and preferring bytes provided in memory over
 * the disk.
 */
#include "authoring/SourceFiles.h"

namespace tarnwick {

Expected<std::vector<uint8_t>, Error> SourceFiles::read(std::string_view path) {
    std::filesystem::path resolved = resolve(path);
    if (noted_.insert(resolved.string()).second) referenced_.push_back(resolved);
    if (auto held = provided_.find(resolved.lexically_normal()); held != provided_.end()) return held->second;
    return readFileBytes(resolved);
}

}  // namespace tarnwick
