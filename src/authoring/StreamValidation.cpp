#include "authoring/StreamValidation.h"

#include "core/Project.h"
#include "project/ProjectReader.h"

namespace tarnwick {

Expected<void, Error> validateStream(std::span<const uint8_t> stream) {
    // A project of its own: a trial load touches no show that may be playing.
    Project scratch;
    const Settings settings;
    ProjectReader reader(stream, settings, scratch);
    return reader.read();
}

}  // namespace tarnwick
