// Text: draws a string in a system font over an optional input bitmap, the
// glyph coverage blended into the RGBA pixels in the text colour.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

#include <string>

namespace tarnwick {

class Text final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                               \
    /* Top-left corner of the layout, in 1/256 of the bitmap width and height. */                                 \
    PARAM(position, Vector2Int, "Top-left corner of the layout.|1/256 of the bitmap size")                        \
    PARAM(color, Color, "Colour of the glyphs.")                                                                  \
    /* The em size in points is size x bitmap height / 256. */                                                    \
    PARAM(size, Int, "Em size: size x bitmap height / 256 points.|1/256 of the bitmap height")                    \
    RAW(fontFamily, RawString, "Font family, as fontconfig names it; the closest installed font is used.")        \
    /* Bits: 1 bold, 2 italic, 4 underline, 8 strikeout. */                                                       \
    PARAM(style, Int, "Style bits.||1 bold, 2 italic, 4 underline, 8 strikeout, added together")                  \
    /* hint + 1 is the rendering hint: 1 and 2 draw aliased glyphs, any other */                                  \
    /* value anti-aliased ones; 1, 3 and 5 fit them to the pixel grid. */                                         \
    PARAM(hint, Int,                                                                                              \
        "Rendering hint minus one: 0 and 1 aliased, others anti-aliased; 0, 2 and 4 fit glyphs to pixels.||0 to " \
        "5")                                                                                                      \
    RAW(text, RawString, "The text, UTF-8; \\n starts a new line.")
    TARNWICK_OPERATOR(41, Text, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Optional picture the text is drawn over."})
#undef TARNWICK_FIELDS

    explicit Text(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // The two strings sit between the parameter records: after size and
    // after hint.
    void load(StreamReader& stream) override;

    // The stream's bytes, read as UTF-8.
    std::string fontFamily;
    std::string text;

private:
    void compute() override;
    // The size of an em in points on a bitmap height pixels high.
    float emPointsFor(int32_t height);
    // Pixel operations a compute costs, charged to the work budget.
    int64_t textWork();
};

}  // namespace tarnwick
