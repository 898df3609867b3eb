#include "authoring/SourceFiles.h"

namespace tarnwick {

Expected<std::vector<uint8_t>, Error> SourceFiles::read(std::string_view path) {
    std::filesystem::path resolved = resolve(path);
    if (noted_.insert(resolved.string()).second) referenced_.push_back(resolved);
    return readFileBytes(resolved);
}

}  // namespace tarnwick
