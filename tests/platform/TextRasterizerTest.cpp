/*
 * Checks rasterizeText, which turns a TextRequest into one coverage byte per canvas pixel, laid
 * out row by row. The helper draw renders 32-pixel text onto a 160 by 80 canvas whose text origin
 * is at 10, 8. The helpers boxOf and solidRows measure the result. Expected positions are worked
 * out from DejaVu Sans metrics, so they assume that face is the one found. Further cases cover
 * aliasing, styles, line breaks, family fallback, malformed UTF-8 and canvases that cut the
 * drawing away.
 */
#include "platform/fonts/TextRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <set>

namespace tarnwick {
namespace {

// Width 160 and height 80, with the text origin at x 10, y 8. The expected glyph positions below
// are offsets from that origin.
const TextCanvas CANVAS{160, 80, 10, 8};

// By default the style is regular (0), the text is anti-aliased, and the family and canvas are
// DejaVu Sans and CANVAS.
std::vector<uint8_t> draw(std::string_view text, int32_t style = 0, bool antiAliased = true,
                          std::string_view family = "DejaVu Sans", const TextCanvas& canvas = CANVAS) {
    TextRequest request;
    request.family = family;
    request.style = style;
    request.pixelSize = 32.0f;
    request.antiAliased = antiAliased;
    request.text = text;
    return rasterizeText(request, canvas);
}

// The bounding box of non-zero coverage.
struct Box {
    // Left and top start at INT32_MAX and right and bottom at -1. A canvas with no coverage keeps
    // right at -1, so the tests read right >= 0 as "something was drawn".
    int32_t left = INT32_MAX;
    int32_t top = INT32_MAX;
    int32_t right = -1;
    int32_t bottom = -1;
};

Box boxOf(const std::vector<uint8_t>& coverage, const TextCanvas& canvas = CANVAS) {
    Box box;
    for (int32_t y = 0; y < canvas.height; ++y) {
        for (int32_t x = 0; x < canvas.width; ++x) {
            if (coverage[size_t(y * canvas.width + x)] == 0) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Rows in which nine tenths of the columns from left to right are fully
// covered: the rows of a line drawn across the text.
std::vector<int32_t> solidRows(const std::vector<uint8_t>& coverage, int32_t left, int32_t right) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < CANVAS.height; ++y) {
        int32_t full = 0;
        for (int32_t x = left; x <= right; ++x) full += coverage[size_t(y * CANVAS.width + x)] == 255;
        // The integer form of "more than 90 percent": across 50 columns, 46 full ones give 460 >
        // 450, but 45 give 450, which is not enough.
        if (full * 10 > (right - left + 1) * 9) rows.push_back(y);
    }
    return rows;
}

TEST(TextRasterizerTest, GlyphsHangFromTheTopLeftOrigin) {
    std::vector<uint8_t> coverage = draw("H");
    ASSERT_EQ(coverage.size(), size_t(CANVAS.width * CANVAS.height));
    Box box = boxOf(coverage);
    // DejaVu Sans: ascender 0.93 em, cap height 0.73 em, left bearing 0.09 em.
    EXPECT_NEAR(box.left, 10 + 3, 1);
    // 32 px times 0.09 em is about 3, which sets the left edge. The cap top is 32 times (0.93 -
    // 0.73), about 6 below the origin. The cap height is 0.73 times 32, about 23.
    EXPECT_NEAR(box.top, 8 + 6, 1);
    EXPECT_NEAR(box.bottom, 8 + 6 + 23, 1);
}

TEST(TextRasterizerTest, AliasedCoverageIsAllOrNothing) {
    std::vector<uint8_t> aliasedCoverage = draw("Wave", 0, false);
    std::set<uint8_t> aliased(aliasedCoverage.begin(), aliasedCoverage.end());
    // No value lies in between. The anti-aliased drawing must instead use more than 10 distinct
    // levels.
    EXPECT_EQ(aliased, (std::set<uint8_t>{0, 255}));
    std::vector<uint8_t> smoothCoverage = draw("Wave", 0, true);
    std::set<uint8_t> smooth(smoothCoverage.begin(), smoothCoverage.end());
    EXPECT_GT(smooth.size(), 10u);
}

TEST(TextRasterizerTest, StylesChangeTheShapes) {
    Box regular = boxOf(draw("Hello"));
    Box bold = boxOf(draw("Hello", TEXT_BOLD));
    // Bold must widen "Hello" by more than 2 pixels.
    EXPECT_GT(bold.right, regular.right + 2);

    // The italic l leans right: its top row starts further right than its
    // bottom row.
    auto firstInRow = [](const std::vector<uint8_t>& coverage, int32_t row) {
        for (int32_t x = 0; x < CANVAS.width; ++x) {
            if (coverage[size_t(row * CANVAS.width + x)] > 128) return x;
        }
        return -1;
    };
    std::vector<uint8_t> upright = draw("l");
    std::vector<uint8_t> italic = draw("l", TEXT_ITALIC);
    Box l = boxOf(upright);
    // Both rows sit just inside the upright l's box. The italic drawing is read at those same
    // rows, and its left edge must move more than 3 pixels between them.
    EXPECT_EQ(firstInRow(upright, l.top + 1), firstInRow(upright, l.bottom - 1));
    EXPECT_GT(firstInRow(italic, l.top + 1), firstInRow(italic, l.bottom - 1) + 3);
}

TEST(TextRasterizerTest, UnderlineAndStrikeoutDrawLinesAcrossTheText) {
    std::vector<uint8_t> plain = draw("nun");
    Box box = boxOf(plain);
    // Plain "nun" has no solid row, so any solid row found later comes from the added line. The
    // 2-pixel inset keeps glyph edges out of the count.
    EXPECT_TRUE(solidRows(plain, box.left + 2, box.right - 2).empty());

    // The baseline lies at 8 + 0.93 em = 37.7.
    std::vector<uint8_t> underlined = draw("nun", TEXT_UNDERLINE);
    std::vector<int32_t> rows = solidRows(underlined, box.left + 2, box.right - 2);
    ASSERT_FALSE(rows.empty());
    // 8 + 0.93 times 32 is 37.76, so every underline row lies from 38 to 41.
    EXPECT_GT(rows.front(), 37);
    EXPECT_LT(rows.back(), 37 + 5);

    std::vector<uint8_t> struck = draw("nun", TEXT_STRIKEOUT);
    rows = solidRows(struck, box.left + 2, box.right - 2);
    ASSERT_FALSE(rows.empty());
    // A strikeout sits inside the plain text's vertical extent.
    EXPECT_GT(rows.front(), box.top);
    EXPECT_LT(rows.back(), box.bottom);
}

TEST(TextRasterizerTest, LineFeedStartsALineBelow) {
    Box one = boxOf(draw("A"));
    // The same left and right edges show that the second A starts again at the origin's x, and
    // that the carriage return draws nothing.
    Box two = boxOf(draw("A\r\nA"));
    EXPECT_EQ(two.left, one.left);
    EXPECT_EQ(two.right, one.right);
    // DejaVu Sans lines are 1.164 em apart.
    EXPECT_NEAR(two.bottom - one.bottom, 37, 1);
}

TEST(TextRasterizerTest, CommonFamilyNamesAndUnknownOnesFindAFace) {
    // An empty family name must also fall back to some face.
    for (std::string_view family : {"Arial", "Times New Roman", "no such family", ""}) {
        SCOPED_TRACE(family);
        EXPECT_GE(boxOf(draw("Ag", 0, true, family)).right, 0);
    }
}

TEST(TextRasterizerTest, MalformedUtf8DrawsReplacementsAndWellFormedDecodes) {
    // Overlong, truncated and stray continuation bytes each draw one glyph.
    Box broken = boxOf(draw("\xc0\xaf\xe2\x82|\x80"));
    EXPECT_GE(broken.right, 0);
    Box accented = boxOf(draw("\xc3\xa9"));  // e with acute accent
    Box plain = boxOf(draw("e"));
    // The accent raises the top above a plain e. This shows the two bytes were decoded as one
    // accented character rather than drawn as replacements.
    EXPECT_LT(accented.top, plain.top);
}

TEST(TextRasterizerTest, CanvasCutsAwayWhatFallsOutside) {
    struct Case {
        const char* name;
        TextCanvas canvas;
        float pixelSize;
        bool anyCoverage;
    };
    const Case cases[] = {
        {"origin far left", {32, 32, -100000, 0}, 32.0f, false},
        {"origin far below", {32, 32, 0, 1000}, 32.0f, false},
        {"origin partly outside", {32, 32, -8, -8}, 32.0f, true},
        {"a glyph far larger than the canvas", {32, 32, -2000, -2000}, 8000.0f, true},
        {"beyond the largest size", {32, 32, 0, 0}, 70000.0f, false},
        {"not a number", {32, 32, 0, 0}, std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRequest request;
        request.family = "DejaVu Sans";
        request.pixelSize = c.pixelSize;
        // A full block, solid wherever it reaches.
        request.text = "\xe2\x96\x88";
        // The result always has the canvas's size, even when nothing lands on it.
        std::vector<uint8_t> coverage = rasterizeText(request, c.canvas);
        ASSERT_EQ(coverage.size(), size_t(32 * 32));
        EXPECT_EQ(std::any_of(coverage.begin(), coverage.end(), [](uint8_t v) { return v != 0; }), c.anyCoverage);
    }
    TextRequest request;
    request.pixelSize = 10.0f;
    request.text = "x";
    // A zero or negative canvas width gives an empty result rather than a canvas-sized one.
    EXPECT_TRUE(rasterizeText(request, {0, 10, 0, 0}).empty());
    EXPECT_TRUE(rasterizeText(request, {-5, 10, 0, 0}).empty());
}

}  // namespace
}  // namespace tarnwick
