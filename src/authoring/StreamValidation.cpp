#include "authoring/StreamValidation.h"

#include "core/Project.h"
#include "project/ProjectReader.h"

namespace tarnwick {

std::optional<StreamError> validateStream(std::span<const uint8_t> stream) {
    auto& tracks = Project::instance().tracks;
    size_t tracksBefore = tracks.size();
    // The reader keeps a reference to the settings.
    const Settings settings;
    ProjectReader reader(stream, settings);
    bool valid = reader.read();
    tracks.resize(tracksBefore);
    // The operators go before the reader, which only points at them.
    std::vector<std::unique_ptr<Operator>> created = reader.takeOperators();
    created.clear();
    if (valid) return std::nullopt;
    return reader.error();
}

}  // namespace tarnwick
