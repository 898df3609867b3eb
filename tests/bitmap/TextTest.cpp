/*
 * Checks the Text operator, which draws a string with a font family, size, style, colour and hint
 * over a copy of its input, or over transparent black at the default size when it has no input.
 * The load tests build records with StreamBytes and check where reading stops or fails. The
 * drawing tests measure the box of changed pixels with inkOf, or collect the distinct colours and
 * alphas. Glyph shapes come from font rendering, so the checks are bounds and counts rather than
 * exact pixels.
 */
#include "bitmap/Text.h"

#include "bitmap/StoredBitmap.h"
#include "core/StreamReader.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

namespace tarnwick {
namespace {

using test::pixelsOf;
using test::StoredBitmap;
using test::StreamBytes;

TEST(TextTest, LoadReadsStringsBetweenTheParameters) {
    StreamBytes bytes;
    bytes.byte(0).int32(10).int32(20);  // position
    bytes.byte(0).u32(0x04030201);       // color
    bytes.constInt(102);                 // size
    bytes.string("Arial");
    bytes.constInt(1);  // style
    bytes.constInt(3);  // hint
    size_t textStart = bytes.bytes.size();
    bytes.string("abc");
    bytes.int32(777);
    StreamReader stream(bytes.span());
    Text text;
    text.load(stream);
    ASSERT_FALSE(stream.failed());
    // textStart + 4 is "abc" plus its terminating byte; the 777 after it is left unread.
    EXPECT_EQ(stream.offset(), textStart + 4);
    EXPECT_EQ(text.fontFamily, "Arial");
    EXPECT_EQ(text.text, "abc");
    EXPECT_EQ(text.position.getValue().y, 20);
    EXPECT_EQ(text.color.getValue(), (Color{1, 2, 3, 4}));
    EXPECT_EQ(text.size.getValue(), 102);
    EXPECT_EQ(text.style.getValue(), 1);
    EXPECT_EQ(text.hint.getValue(), 3);
}

TEST(TextTest, UnterminatedStringFailsTheStream) {
    struct Case {
        const char* name;
        StreamBytes bytes;
        size_t stringStart;
    };
    StreamBytes head;
    head.byte(0).int32(0).int32(0).byte(0).u32(0).constInt(10);
    StreamBytes unterminatedFamily = head;
    unterminatedFamily.raw({'A', 'r'});
    StreamBytes unterminatedText = head;
    unterminatedText.string("Arial").constInt(0).constInt(3).raw({'h', 'i'});
    // Each constInt takes 5 bytes. The text string therefore starts after the head, 6 bytes for
    // "Arial" and its terminator, and 10 bytes for style and hint.
    const Case cases[] = {
        {"font family", unterminatedFamily, head.bytes.size()},
        {"text", unterminatedText, head.bytes.size() + 6 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamReader stream(c.bytes.span());
        Text text;
        text.load(stream);
        EXPECT_TRUE(stream.failed());
        // The error names where the unterminated string began, not where the data ran out.
        EXPECT_EQ(stream.error().place.offset, c.stringStart);
    }
}

// The bounding box of the pixels that differ from the background.
struct Ink {
    // These start values let a bitmap with no differing pixel be detected by right staying −1.
    int32_t left = INT32_MAX;
    int32_t top = INT32_MAX;
    int32_t right = -1;
    int32_t bottom = -1;
};

Ink inkOf(const Bitmap& bitmap, Pixel background) {
    Ink ink;
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            if (bitmap.at(x, y) == background) continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST(TextTest, WithoutInputDrawsOnTransparentBlackInTheTextColor) {
    Text text;
    text.text = "Hi";
    text.fontFamily = "Arial";
    text.position.setValue({32, 64});  // the layout origin at (64, 128)
    text.size.setValue(26);            // 52 points
    text.color.setValue({200, 40, 10, 255});
    text.hint.setValue(3);
    text.execute();
    ASSERT_EQ(text.bitmap().size(), defaultBitmapSize);
    Ink ink = inkOf(text.bitmap(), Pixel{0, 0, 0, 0});
    // This stops the test when nothing was drawn, before the bounds below compare against
    // INT32_MAX.
    ASSERT_GE(ink.right, 0);
    // Glyphs start at the layout origin and hang below it, within a line.
    EXPECT_GE(ink.left, 64);
    EXPECT_LT(ink.left, 64 + 16);
    EXPECT_GT(ink.top, 128);
    EXPECT_LT(ink.bottom, 128 + 90);
    // Fully covered pixels carry the colour's bytes in pixel order; edges
    // carry the colour with partial alpha.
    std::set<uint8_t> alphas;
    bool fullColor = false;
    for (Pixel p : pixelsOf(text.bitmap())) {
        if (p.a == 0) continue;
        alphas.insert(p.a);
        fullColor = fullColor || p == Pixel{200, 40, 10, 255};
    }
    EXPECT_TRUE(fullColor);
    // More than three distinct nonzero alphas shows that hint 3 gives antialiased edges.
    EXPECT_GT(alphas.size(), 3u);
}

TEST(TextTest, DrawsOverACopyOfTheInput) {
    const Pixel blue{0, 0, 255, 255};
    StoredBitmap background(64, 32, blue);
    // The output follows the 64×32 input, not the 512×512 given here.
    Text text(512, 512);
    text.appendInput(&background);
    text.text = "T";
    // Matches 160 × 32 / 256 = 20.
    text.size.setValue(160);  // 20 points on a bitmap 32 high
    text.color.setValue({255, 255, 255, 255});
    text.hint.setValue(0);  // aliased
    text.execute();
    ASSERT_EQ(text.bitmap().size(), (BitmapSize{64, 32}));
    std::set<uint32_t> colors;
    // Alpha is left out, so the set holds only the visible colour of each pixel.
    for (Pixel p : pixelsOf(text.bitmap())) colors.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    // Aliased glyphs over opaque blue: only blue and white.
    EXPECT_EQ(colors, (std::set<uint32_t>{0x0000ff, 0xffffff}));
    // The input's own pixels are unchanged, so the drawing went onto a copy.
    EXPECT_EQ(background.bitmap().at(0, 0), blue);
}

TEST(TextTest, BoldIsWiderThanRegular) {
    auto width = [](int32_t style) {
        Text text;
        text.text = "Hello world";
        text.fontFamily = "Arial";
        text.style.setValue(style);
        text.size.setValue(16);
        text.color.setValue({255, 255, 255, 255});
        text.execute();
        Ink ink = inkOf(text.bitmap(), Pixel{0, 0, 0, 0});
        return ink.right - ink.left;
    };
    int32_t regular = width(0);
    EXPECT_GT(regular, 100);
    // Bold must widen the ink box by more than 5 pixels over regular at the same size.
    EXPECT_GT(width(1), regular + 5);
}

TEST(TextTest, NothingToDrawLeavesTheBackground) {
    struct Case {
        const char* name;
        const char* string;
        int32_t size;
        int32_t alpha;
    };
    // Each case draws over a 16×16 background of {1, 2, 3, 4}, and the output must match it pixel
    // for pixel.
    const Case cases[] = {
        {"empty text", "", 40, 255},
        {"size 0", "x", 0, 255},
        {"negative size", "x", -40, 255},
        {"transparent colour", "x", 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBitmap background(16, 16, Pixel{1, 2, 3, 4});
        Text text;
        text.appendInput(&background);
        text.text = c.string;
        text.size.setValue(c.size);
        text.color.setValue({255, 255, 255, uint8_t(c.alpha)});
        text.execute();
        EXPECT_EQ(pixelsOf(text.bitmap()), pixelsOf(background.bitmap()));
    }
}

}  // namespace
}  // namespace tarnwick
