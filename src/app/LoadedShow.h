// LoadedShow: a show stream turned into the running graph and timeline,
// loaded behind the loading screen on a window's context.
#pragma once

#include "base/Expected.h"
#include "core/Project.h"
#include "core/StreamReader.h"
#include "project/Settings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarnwick {

class AppWindow;

// The project of a show loaded on a window's context; the render textures
// it pooled go with it, so nothing outlives the show that points into it or
// into its GL context.
class LoadedShow {
private:
    // Declared before the project so that it goes after it: the operators
    // give their pooled textures back as they go.
    struct RenderStateRelease {
        ~RenderStateRelease();
    } release_;

public:
    Project project;
};

// With the window's context current: sets the project resolution to the
// settings' size, asks the driver whether vertex shaders can read textures,
// reads and precalculates the stream while drawing loading frames, and
// leaves a cleared, presented frame. A malformed stream gives the reader's
// error.
Expected<std::unique_ptr<LoadedShow>, StreamError> loadShow(std::span<const uint8_t> stream, Settings& settings,
                                                            AppWindow& window);

}  // namespace tarnwick
