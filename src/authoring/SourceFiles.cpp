#include "authoring/SourceFiles.h"

#include <algorithm>

namespace tarnwick {

Expected<std::vector<uint8_t>, Error> SourceFiles::read(std::string_view path) {
    std::filesystem::path resolved = resolve(path);
    if (std::find(referenced_.begin(), referenced_.end(), resolved) == referenced_.end()) {
        referenced_.push_back(resolved);
    }
    if (auto held = provided_.find(resolved.lexically_normal()); held != provided_.end()) return held->second;
    return readFileBytes(resolved);
}

}  // namespace tarnwick
