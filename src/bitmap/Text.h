// Text: draws a string in a system font over an optional input bitmap, the
// glyph coverage blended into the RGBA pixels in the text colour.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

#include <string>

namespace tarnwick {

class Text final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                               \
    /* Top-left corner of the layout, in 1/256 of the bitmap width and height. */ \
    PARAM(position, Vector2Int, "")                                               \
    PARAM(color, Color, "")                                                       \
    /* The em size in points is size x bitmap height / 256. */                    \
    PARAM(size, Int, "")                                                          \
    RAW(fontFamily, RawString, "")                                                \
    /* Bits: 1 bold, 2 italic, 4 underline, 8 strikeout. */                       \
    PARAM(style, Int, "")                                                         \
    /* hint + 1 is the rendering hint: 1 and 2 draw aliased glyphs, any other */  \
    /* value anti-aliased ones; 1, 3 and 5 fit them to the pixel grid. */         \
    PARAM(hint, Int, "")                                                          \
    RAW(text, RawString, "")
    TARNWICK_OPERATOR(41, Text, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    explicit Text(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // The two strings sit between the parameter records: after size and
    // after hint.
    void load(StreamReader& stream) override;
    void execute() override;

    // The stream's bytes, read as UTF-8.
    std::string fontFamily;
    std::string text;
};

}  // namespace tarnwick
