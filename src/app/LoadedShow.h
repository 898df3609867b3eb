// LoadedShow: a show stream turned into the running graph and timeline,
// loaded behind the loading screen on a window's context.
#pragma once

#include "core/Operator.h"
#include "project/Settings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

class AppWindow;

// Owns every operator of the show; the timeline it appended to the Project
// and the render textures it pooled go with it, so nothing outlives the show
// that points into it or into its GL context.
class LoadedShow {
public:
    LoadedShow(std::vector<std::unique_ptr<Operator>> operators, size_t firstTrack);
    ~LoadedShow();
    LoadedShow(const LoadedShow&) = delete;
    LoadedShow& operator=(const LoadedShow&) = delete;

private:
    std::vector<std::unique_ptr<Operator>> operators_;
    size_t firstTrack_;
};

struct ShowLoad {
    // Null when the stream is malformed; then error says where and why.
    std::unique_ptr<LoadedShow> show;
    std::string error;
};

// With the window's context current: sets the Project resolution to the
// settings' size, asks the driver whether vertex shaders can read textures,
// reads and precalculates the stream while drawing loading frames, and
// leaves a cleared, presented frame. streamName names the stream in errors.
ShowLoad loadShow(std::span<const uint8_t> stream, const std::string& streamName, Settings& settings,
                  AppWindow& window);

}  // namespace tarnwick
