// ScreenOverlay: text drawn over the picture while a show plays (the player's
// readout, a compile error), in boxes dark enough to read over any picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tarnwick {

enum class OverlayPlace {
    // A box in the top left corner, as wide as its text.
    TopLeft,
    // A box across the whole width at the bottom; long lines wrap.
    Bottom,
};

enum class OverlayTone {
    Info,
    Error,
};

struct OverlayPanel {
    std::string text;
    OverlayPlace place = OverlayPlace::TopLeft;
    OverlayTone tone = OverlayTone::Info;
};

class ScreenOverlay {
public:
    // For a frame of this size in pixels; the text grows with the height.
    // Needs the window's OpenGL context current, here and in draw.
    ScreenOverlay(int32_t width, int32_t height);
    ~ScreenOverlay();
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;

    // Draws the panels over what frame buffer 0 holds, leaving the GL state
    // as it was.
    void draw(std::span<const OverlayPanel> panels);

    // The text's height in pixels for a frame height: the built-in font's
    // 13 pixels at least, in whole steps of it for large frames.
    static float textSize(int32_t height);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarnwick
