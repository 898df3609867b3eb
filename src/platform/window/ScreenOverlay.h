// ScreenOverlay: text drawn over the picture while a show plays (the player's
// readout, a compile error), in boxes dark enough to read over any picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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

// A text as the overlay can draw it: every character the built-in font
// lacks (control bytes, bytes that are not UTF-8, code points past Latin-1)
// becomes '?', a tab a space, and the text is cut to at most maxLines lines
// of at most maxColumns characters. A cut line ends in "...", and so does
// the last line kept when lines were left out. The font has no single
// ellipsis character, hence three dots.
struct ScreenText {
    std::string text;
    // Something was left out.
    bool cut = false;
};
ScreenText fitToScreen(std::string_view text, int32_t maxLines, int32_t maxColumns);

class ScreenOverlay {
public:
    // For a frame of this size in pixels; the text grows with the height.
    // Needs the window's OpenGL context current, here and in draw.
    ScreenOverlay(int32_t width, int32_t height);
    ~ScreenOverlay();
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;

    // Draws the panels over what frame buffer 0 holds, leaving the GL state
    // as it was. Any text is safe: each panel is fitted to MAX_LINES lines of
    // MAX_COLUMNS characters, and panels past the frame's glyph budget are
    // left out, since the toolkit's draw lists hold at most 65,536 vertices.
    void draw(std::span<const OverlayPanel> panels);
    static constexpr int32_t MAX_LINES = 40;
    static constexpr int32_t MAX_COLUMNS = 200;
    static constexpr int32_t MAX_GLYPHS = 12000;


    // The text's height in pixels for a frame height: the built-in font's
    // 13 pixels at least, in whole steps of it for large frames.
    static float textSize(int32_t height);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarnwick
