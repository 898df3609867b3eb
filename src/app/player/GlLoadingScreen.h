// GlLoadingScreen: the frames shown while a show loads: the show's own loader
// graph run on the progress, or (without one that can draw) a white bar that
// fills and fades out. It also hears the window's events while loading.
#pragma once

#include "project/LoadingScreen.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tarnwick {

class AppWindow;

// How often loading frames are drawn. The reader asks for one after every
// root it reads and every root it precalculates, hundreds in a real show; a
// software rasteriser drawing each one spent most of the load on frames no
// screen could show.
struct LoadingFramePacing {
    using Clock = std::chrono::steady_clock;
    // A frame asked for sooner than this after the last one drawn is passed
    // over (the window's events are still heard); the finished frame never is.
    Clock::duration interval = std::chrono::milliseconds(33);
    std::function<Clock::time_point()> now = Clock::now;
};

class GlLoadingScreen final : public LoadingScreen {
public:
    explicit GlLoadingScreen(AppWindow& window, LoadingFramePacing pacing = {})
        : window_(window), pacing_(std::move(pacing)) {}

    // Draws into frame buffer 0 at the current render context's screen size
    // and presents, paced as above, until the user asks to quit; from then
    // on it draws nothing, so the load ends as fast as it can.
    void drawLoadingFrame(const ProjectReader& reader) override;
    // Escape was pressed or the window closed during loading.
    bool quitRequested() const override { return quitRequested_; }

private:
    AppWindow& window_;
    LoadingFramePacing pacing_;
    std::optional<LoadingFramePacing::Clock::time_point> lastDrawn_;
    bool quitRequested_ = false;
};

// The bar's brightness: full up to 0.8, then falling linearly to 0 at 1.
float loadingBarBrightness(float progress);
// The right edge of the bar in the -1..1 view, which starts at -0.8.
float loadingBarRight(float progress);

}  // namespace tarnwick
