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
// goes with it, so nothing outlives the show that points into it. It must go
// before the render context its targets drew with.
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
    // Null when the stream is malformed (then error says where and why) or
    // when the user asked to quit while it loaded.
    std::unique_ptr<LoadedShow> show;
    std::string error;
    bool quitRequested = false;
};

// With the window's context and a render context for it current: notes
// whether vertex shaders can read textures, reads and precalculates the
// stream while drawing loading frames, and leaves a cleared, presented
// frame. streamName names the stream in errors.
ShowLoad loadShow(std::span<const uint8_t> stream, const std::string& streamName, Settings& settings,
                  AppWindow& window);

}  // namespace tarnwick
