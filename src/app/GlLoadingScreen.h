// GlLoadingScreen: the frames shown while a show loads: the show's own loader
// graph run on the progress, or (without one that can draw) a white bar that
// fills and fades out. It also hears the window's events while loading.
#pragma once

#include "project/LoadingScreen.h"

namespace tarnwick {

class AppWindow;

class GlLoadingScreen final : public LoadingScreen {
public:
    explicit GlLoadingScreen(AppWindow& window) : window_(window) {}

    // Draws into frame buffer 0 at the current render context's screen size
    // and presents, until the user asks to quit; from then on it draws
    // nothing, so the load ends as fast as it can.
    void drawLoadingFrame(const ProjectReader& reader) override;
    // Escape was pressed or the window closed during loading.
    bool quitRequested() const override { return quitRequested_; }

private:
    AppWindow& window_;
    bool quitRequested_ = false;
};

// The bar's brightness: full up to 0.8, then falling linearly to 0 at 1.
float loadingBarBrightness(float progress);
// The right edge of the bar in the -1..1 view, which starts at -0.8.
float loadingBarRight(float progress);

}  // namespace tarnwick
