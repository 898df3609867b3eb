// TextRasterizer: draws a string in a named system font as 8-bit coverage, so
// image code can render text without knowing the font engine behind it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Style bits, combinable.
inline constexpr int32_t TEXT_BOLD = 1;
inline constexpr int32_t TEXT_ITALIC = 2;
inline constexpr int32_t TEXT_UNDERLINE = 4;
inline constexpr int32_t TEXT_STRIKEOUT = 8;

// Beyond this em size a single glyph outgrows what the font engine can place
// (its pixel sizes are 16-bit), so larger requests draw nothing.
inline constexpr float MAX_TEXT_PIXEL_SIZE = 65535.0f;

struct TextRequest {
    // Matched through the system's font configuration, so a common name such
    // as "Arial" finds a metric-compatible face when the original is absent.
    std::string_view family;
    int32_t style = 0;
    // The em size in pixels; a size that is not positive draws nothing.
    float pixelSize = 0.0f;
    bool antiAliased = true;
    // Fits the outlines to the pixel grid (font hinting).
    bool gridFit = false;
    // UTF-8; an invalid sequence draws the replacement character. A line feed
    // starts a new line, nothing else wraps.
    std::string_view text;
};

// The area the text is drawn into: width x height coverage values, row 0 at
// the top, with the layout origin (the top-left corner of the first line) at
// (originX, originY). What falls outside the area is cut away, so the memory
// used is bounded by the area whatever the font size.
struct TextCanvas {
    int32_t width;
    int32_t height;
    int32_t originX;
    int32_t originY;
};

// Coverage from 0 (untouched) to 255 (fully inside a glyph or a line), one
// byte per canvas pixel; aliased text gives only 0 and 255.
std::vector<uint8_t> rasterizeText(const TextRequest& request, const TextCanvas& canvas);

// The family name of the installed face that text of this family and style
// would be drawn in (another family when the one asked for is missing), or
// empty when no usable font is installed.
std::string matchedFontFamily(std::string_view family, int32_t style);

}  // namespace tarnwick
