// Tests of the generators: Canvas sizes from the stream, Rect coverage and
// compositing, the curve table, Gradient and Radial modes, and PerlinNoise,
// with hand-computed pixels and straightforward per-pixel references.
#include "base/HashNoise.h"
#include "bitmap/CurveTable.h"
#include "bitmap/Generators.h"
#include "bitmap/PerlinNoise.h"
#include "core/StreamReader.h"
#include "support/StreamBytes.h"

#include "StoredBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace tarnwick {

namespace {

constexpr Color BLACK{0, 0, 0, 255};
constexpr Color WHITE{255, 255, 255, 255};
// Curve byte 128 in every channel, which the curve table maps linearly: the weight equals the
// level.
constexpr Color LINEAR{128, 128, 128, 128};
// All-zero pixel, used as the background under generators so blendOver results are easy to trace.
constexpr Pixel TRANSPARENT{0, 0, 0, 0};

using PixelSource = test::StoredBitmap;
using test::randomPixels;

// Uniform random bytes for all four channels, alpha included.
Color randomColor(std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    return Color{uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random))};
}

std::vector<Pixel> row(const Bitmap& bitmap, int32_t y) {
    // Copies one row by pointer range, which relies on a row's pixels lying contiguously from
    // at(0, y).
    return std::vector<Pixel>(&bitmap.at(0, y), &bitmap.at(0, y) + bitmap.width());
}

Pixel grey(uint8_t value, uint8_t alpha) { return Pixel{value, value, value, alpha}; }

// ---- Canvas -----------------------------------------------------------------

TEST(Canvas, LoadsItsSizeBeforeTheColor) {
    test::StreamBytes bytes;
    // The stream layout Canvas reads is width, height, a zero byte, then the colour as one u32.
    // The assertion below shows its lowest byte becoming red and its highest becoming alpha.
    bytes.int32(64).int32(32).byte(0).u32(0x80302010);
    StreamReader stream(bytes.span());
    Canvas canvas;
    canvas.load(stream);
    ASSERT_FALSE(stream.failed());
    // Every byte was consumed, with nothing left after the colour.
    EXPECT_EQ(stream.offset(), bytes.bytes.size());

    // An input does not change the size: it comes from the stream alone.
    PixelSource other(512, 512, TRANSPARENT);
    // A 512 x 512 input is attached and the operator invalidated, yet the size below stays the
    // stream's 64 x 32.
    canvas.appendInput(&other);
    canvas.invalidate();
    canvas.execute();
    ASSERT_EQ(canvas.bitmap().size(), (BitmapSize{64, 32}));
    for (int32_t i = 0; i < canvas.bitmap().pixelCount(); ++i) {
        ASSERT_EQ(canvas.bitmap().pixels()[i], (Pixel{0x10, 0x20, 0x30, 0x80}));
    }
}

TEST(Canvas, UnusableSizesLeaveAnEmptyBitmapAndReportTheStream) {
    struct Case {
        const char* name;
        test::StreamBytes bytes;
        size_t errorOffset;
    };
    // Unusable sizes report at offset 0, the start of the size. A stream that stops after the
    // width reports offset 4, where the height should begin. 2^20 x 2^20 is 2^40 pixels.
    Case cases[] = {
        {"negative width", test::StreamBytes().int32(-5).int32(10).byte(0).u32(0xffffffff), 0},
        {"negative height", test::StreamBytes().int32(10).int32(-1).byte(0).u32(0xffffffff), 0},
        {"too many pixels", test::StreamBytes().int32(1 << 20).int32(1 << 20).byte(0).u32(0xffffffff), 0},
        {"stream ends inside the size", test::StreamBytes().int32(64), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamReader stream(c.bytes.span());
        Canvas canvas;
        canvas.load(stream);
        EXPECT_TRUE(stream.failed());
        EXPECT_EQ(stream.error().place.offset, c.errorOffset);
        // A failed load leaves a 0 x 0 bitmap rather than a partial one.
        EXPECT_EQ(canvas.bitmap().size(), (BitmapSize{0, 0}));
        EXPECT_EQ(canvas.bitmap().pixelCount(), 0);

        // A dependant takes the empty size and computes nothing.
        Rect rect;
        // Rect takes the failed canvas as input. Executing the canvas and then the rect must give
        // an empty bitmap with nothing drawn.
        rect.appendInput(&canvas);
        rect.invalidate();
        canvas.execute();
        rect.execute();
        EXPECT_EQ(rect.bitmap().pixelCount(), 0);
    }
}

TEST(Canvas, ZeroSizeIsAValidEmptyCanvas) {
    test::StreamBytes bytes;
    bytes.int32(0).int32(16).byte(0).u32(0xff0000ff);
    StreamReader stream(bytes.span());
    Canvas canvas;
    canvas.load(stream);
    // Zero width with a positive height loads without error, and execute gives no pixels.
    EXPECT_FALSE(stream.failed());
    canvas.execute();
    EXPECT_EQ(canvas.bitmap().pixelCount(), 0);
}

// ---- Rect ---------------------------------------------------------------------

struct Span {
    // First covered index. It starts at the bitmap's size, so no coverage leaves first > last.
    int32_t first;
    int32_t last;  // inclusive; last < first for none
};

// The inside columns and rows of a Rect without input, from the alpha byte.
std::pair<Span, Span> coveredSpans(const Bitmap& bitmap, Pixel inside) {
    // Starts inverted (first = size, last = -1), so the first match sets both ends and an empty
    // result keeps last < first.
    Span columns{bitmap.width(), -1};
    Span rows{bitmap.height(), -1};
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            // Only exact matches count. Outside pixels of a Rect without input differ in alpha.
            if (bitmap.at(x, y) != inside) continue;
            columns = {std::min(columns.first, x), std::max(columns.last, x)};
            rows = {std::min(rows.first, y), std::max(rows.last, y)};
        }
    }
    return {columns, rows};
}

TEST(Rect, CoversPositionToPositionPlusSizePlusOneUnits) {
    struct Case {
        const char* name;
        Int2 position;
        Int2 size;
        Span columns;
        Span rows;
    };
    // Units are 1/256 of a side, so on the 512-pixel default one unit is 2 pixels. A Rect covers
    // units position up to position + size + 1, exclusive. Offset: 64 x 2 = 128 to (64 + 64) x 2 -
    // 1 = 255. Near edges: -20 to (-10 + 21) x 2 - 1 = 21, clipped to 0..21, and rows end at (-300
    // + 401) x 2 - 1 = 201.
    const Case cases[] = {
        {"full image", {0, 0}, {255, 255}, {0, 511}, {0, 511}},
        {"size 0 is one unit", {0, 0}, {0, 0}, {0, 1}, {0, 1}},
        {"offset", {64, 128}, {63, 31}, {128, 255}, {256, 319}},
        {"clipped at the far edges", {200, 250}, {200, 200}, {400, 511}, {500, 511}},
        {"clipped at the near edges", {-10, -300}, {20, 400}, {0, 21}, {0, 201}},
        {"negative size covers nothing", {100, 100}, {-5, 10}, {512, -1}, {512, -1}},
        {"entirely outside", {300, 0}, {10, 10}, {512, -1}, {512, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect rect;
        rect.position.setValue(c.position);
        rect.size.setValue(c.size);
        rect.color.setValue({10, 20, 30, 200});
        rect.execute();
        ASSERT_EQ(rect.bitmap().size(), defaultBitmapSize);
        // Spans are found by matching the full colour, alpha 200 included.
        auto [columns, rows] = coveredSpans(rect.bitmap(), Pixel{10, 20, 30, 200});
        EXPECT_EQ(columns.first, c.columns.first);
        EXPECT_EQ(columns.last, c.columns.last);
        EXPECT_EQ(rows.first, c.rows.first);
        EXPECT_EQ(rows.last, c.rows.last);
    }
}

TEST(Rect, OutsideWithoutInputIsTheColorWithAlphaZero) {
    Rect rect;
    rect.position.setValue({0, 0});
    rect.size.setValue({0, 0});
    rect.color.setValue({10, 20, 30, 200});
    rect.execute();
    // Size 0 covers one unit, pixels 0 and 1 of the 512 default, so x = 2 and y = 2 are already
    // outside and keep the colour with alpha 0.
    EXPECT_EQ(rect.bitmap().at(0, 0), (Pixel{10, 20, 30, 200}));
    EXPECT_EQ(rect.bitmap().at(2, 0), (Pixel{10, 20, 30, 0}));
    EXPECT_EQ(rect.bitmap().at(0, 2), (Pixel{10, 20, 30, 0}));
}

TEST(Rect, BlendsOverItsInput) {
    // 4 x 4 input; position 64 and size 127 cover columns and rows 1 and 2.
    const Pixel under{40, 80, 120, 255};
    struct Case {
        const char* name;
        Color color;
        Pixel inside;
    };
    // Green in the half-alpha case: 100 x 255 x 128 / 65025 = 50.2 gives 50, plus 80 x 127 / 255 =
    // 39.8 gives 39, totalling 89. Alpha stays 255 over an opaque input.
    const Case cases[] = {
        {"opaque replaces", {255, 0, 0, 255}, {255, 0, 0, 255}},
        // w = 128: 200 x 255 x 128 / 65025 + 40 x 127 / 255 = 100 + 19.
        {"half alpha mixes", {200, 100, 0, 128}, {119, 89, 59, 255}},
        {"alpha 0 keeps the input", {255, 255, 255, 0}, under},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every input pixel is under. Position 64 gives column 64 x 4 / 256 = 1, and size 127 ends
        // before (64 + 128) x 4 / 256 = 3.
        PixelSource source(4, 4, under);
        Rect rect;
        rect.appendInput(&source);
        rect.position.setValue({64, 64});
        rect.size.setValue({127, 127});
        rect.color.setValue(c.color);
        rect.execute();
        ASSERT_EQ(rect.bitmap().size(), (BitmapSize{4, 4}));
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                // Every pixel is checked, so a spill outside rows and columns 1 to 2 fails too.
                EXPECT_EQ(rect.bitmap().at(x, y), inside ? c.inside : under) << x << ", " << y;
            }
        }
    }
}

TEST(Rect, AbsurdCoordinatesStayInsideTheBitmap) {
    PixelSource source(4, 4, Pixel{1, 2, 3, 255});
    Rect rect;
    rect.appendInput(&source);
    // Extreme positions and sizes are given, and the check needs only that execute completes and
    // the 4 x 4 size survives.
    rect.position.setValue({INT32_MAX, INT32_MIN});
    rect.size.setValue({INT32_MAX, INT32_MAX});
    rect.color.setValue(WHITE);
    rect.execute();
    EXPECT_EQ(rect.bitmap().size(), (BitmapSize{4, 4}));
}

// ---- Curve table --------------------------------------------------------------

TEST(CurveTable, RampsPerCurveByte) {
    // Curve bytes per channel are red 128, green 0, blue 64 and alpha 255. channel[c][level] holds
    // the weight toward b, out of 256, at that level.
    CurveTable table = curveTable({128, 0, 64, 255});
    struct Case {
        const char* name;
        int channel;
        int level;
        int32_t weight;
    };
    const Case cases[] = {
        {"128 is the identity at 0", 0, 0, 0},
        {"128 is the identity at 100", 0, 100, 100},
        {"128 is the identity at 255", 0, 255, 255},
        {"0 gives 256 at 0", 1, 0, 256},
        {"0 gives 256 at 255", 1, 255, 256},
        // Exponent 0.5: sqrt(64 / 256) x 256 = 128.
        {"64 bends toward b", 2, 64, 128},
        {"64 keeps 0 at 0", 2, 0, 0},
        // Exponent (255 / 128)^(4 x 255 / 128) = 242.8: only the top levels
        // leave 0; (255 / 256)^242.8 x 256 = 98.97.
        {"255 is steep at 128", 3, 128, 0},
        {"255 is steep at 255", 3, 255, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.channel[size_t(c.channel)][size_t(c.level)], c.weight);
    }
}

TEST(CurveTable, MixesPerChannel) {
    struct Case {
        const char* name;
        Color curve;
        Color a;
        Color b;
        int level;
        Pixel expected;
    };
    // At level 128, red is (200 x 127 + 0 x 128) >> 8 = 25400 >> 8 = 99. Alpha, with a and b both
    // 255, gives 255 x 255 >> 8 = 254 at every level. With curve 0 the weight is 256, so 255 - t =
    // -1: blue becomes (100 x -1 + 50 x 256) >> 8 = 49, and green (0 x -1 + 200 x 256) >> 8 = 200.
    const Case cases[] = {
        // (a x (255 - t) + b x t) >> 8.
        {"linear at 0", LINEAR, {200, 0, 100, 255}, {0, 200, 50, 255}, 0, {199, 0, 99, 254}},
        {"linear at 128", LINEAR, {200, 0, 100, 255}, {0, 200, 50, 255}, 128, {99, 100, 74, 254}},
        {"linear at 255", LINEAR, {200, 0, 100, 255}, {0, 200, 50, 255}, 255, {0, 199, 49, 254}},
        // Weight 256 would give b - 1 = -1 for b = 0; it stays black.
        {"curve 0 toward black", {0, 0, 0, 0}, {200, 0, 100, 255}, {0, 200, 50, 0}, 10, {0, 200, 49, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(curveTable(c.curve).mix(c.a, c.b, c.level), c.expected);
    }
}

// ---- Gradient and Radial --------------------------------------------------------

// On an 8 x 1 row over transparent black, black to white with a linear curve
// mixes to 255 x L >> 8 with alpha 254, which blendOver turns into
// (that x 254 / 255, alpha 255).
const Pixel OUT = grey(0, 1);  // alpha 0 over transparent gives alpha 1
const Pixel L0 = grey(0, 255);
// For example, 255 x 63 >> 8 = 62, then 62 x 254 / 255 = 61.75 truncates to 61. Level 127 gives
// 126 then 125, and level 255 gives 254 then 253.
const Pixel L63 = grey(61, 255);
const Pixel L127 = grey(125, 255);
const Pixel L191 = grey(189, 255);
const Pixel L255 = grey(253, 255);

TEST(Gradient, ModesOnAnEightPixelRow) {
    // start x = 2, end x = 6: levels trunc((j - 2) x 255 / 4) are -127, -63,
    // 0, 63, 127, 191, 255 and 318.
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<Pixel> expected;
    };
    // In mode 1, level 129 mixes to 255 x 129 >> 8 = 128 and blends to 127. In mode 3, 318 has bit
    // 8 set and folds to 255 - 62 = 193, which mixes to 192 and blends to 191. Mode 2 clamps at
    // both ends, so the input never shows.
    const Case cases[] = {
        {"0 is transparent beyond the ends", 0, {OUT, OUT, L0, L63, L127, L191, L255, OUT}},
        // Levels 255, 129, 1, 127, 255 inside.
        {"1 is colorB at the ends", 1, {OUT, OUT, L255, grey(127, 255), L0, L127, L255, OUT}},
        {"2 extends the end colours", 2, {L0, L0, L0, L63, L127, L191, L255, L255}},
        // Folded: -127 -> 126, -63 -> 62, 318 -> 193.
        {"3 is a triangle wave", 3, {grey(124, 255), grey(60, 255), L0, L63, L127, L191, L255, grey(191, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelSource source(8, 1, TRANSPARENT);
        Gradient gradient;
        gradient.appendInput(&source);
        gradient.mode.setValue(c.mode);
        // Start x 64 on an 8-pixel row is column 64 x 8 / 256 = 2, and end x 192 is column 6.
        gradient.start.setValue({64, 0});
        gradient.end.setValue({192, 0});
        gradient.colorA.setValue(BLACK);
        gradient.curve.setValue(LINEAR);
        gradient.colorB.setValue(WHITE);
        gradient.execute();
        EXPECT_EQ(row(gradient.bitmap(), 0), c.expected);
    }
}

TEST(Gradient, ModeZeroLetsTheInputShowBeyondTheEnds) {
    std::mt19937 random(5);
    std::vector<Pixel> pixels = randomPixels(random, 8 * 3);
    // Inputs are made opaque, so a blended gradient pixel also has alpha 255. The checks beyond
    // the ends rest on exact equality with the input.
    for (Pixel& p : pixels) p.a = 255;
    PixelSource source(8, 3, pixels);
    Gradient gradient;
    gradient.appendInput(&source);
    gradient.start.setValue({64, 0});
    gradient.end.setValue({192, 0});
    gradient.colorA.setValue({255, 0, 0, 255});
    gradient.colorB.setValue({0, 0, 255, 255});
    gradient.execute();
    for (int32_t y = 0; y < 3; ++y) {
        // Columns 0, 1 and 7 lie beyond the ends, where the gradient colour has alpha 0 and the
        // input passes through unchanged.
        for (int32_t x : {0, 1, 7}) EXPECT_EQ(gradient.bitmap().at(x, y), source.bitmap().at(x, y)) << x;
        for (int32_t x = 2; x <= 6; ++x) EXPECT_EQ(gradient.bitmap().at(x, y).a, 255) << x;
    }
}

TEST(Gradient, ZeroLengthGivesOneColor) {
    Gradient gradient;
    gradient.start.setValue({100, 100});
    gradient.end.setValue({100, 100});
    gradient.colorA.setValue({200, 10, 10, 255});
    gradient.colorB.setValue({10, 10, 200, 255});
    gradient.execute();
    // With start equal to end, every pixel takes level 0: colorA mixed at weight 0, blended over
    // transparent since there is no input.
    Pixel expected = blendOver(curveTable(LINEAR).mix({200, 10, 10, 255}, {10, 10, 200, 255}, 0), TRANSPARENT);
    const Bitmap& bitmap = gradient.bitmap();
    EXPECT_TRUE(std::all_of(bitmap.pixels(), bitmap.pixels() + bitmap.pixelCount(),
                            [&](Pixel p) { return p == expected; }));
}

TEST(Radial, ModesOnAnEightPixelRow) {
    // Centre at column 0, radius 4: d = j, inside levels trunc(j x 255 / 4).
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<Pixel> expected;
    };
    // In mode 1 at d = 5, min(1, 4) x 255 / 4 gives 63. In mode 3 at d = 5, 318 folds to 193,
    // mixes to 192 and blends to 191. Mode 7 is transparent colorB inside and repeats the folded
    // levels outside.
    const Case cases[] = {
        {"0 is a disc", 0, {L0, L63, L127, L191, L255, OUT, OUT, OUT}},
        // The ring from R to 2R: min(d - R, R) gives levels 63, 127, 191.
        {"1 is a ring outside", 1, {OUT, OUT, OUT, OUT, OUT, L63, L127, L191}},
        {"2 has a colorB background", 2, {L0, L63, L127, L191, L255, grey(255, 255), grey(255, 255), grey(255, 255)}},
        // 318, 382, 446 fold to 193, 129, 65.
        {"3 repeats outward", 3, {L0, L63, L127, L191, L255, grey(191, 255), grey(127, 255), grey(63, 255)}},
        {"other modes are transparent inside", 7, {OUT, OUT, OUT, OUT, OUT, grey(191, 255), grey(127, 255),
                                                   grey(63, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelSource source(8, 1, TRANSPARENT);
        Radial radial;
        radial.appendInput(&source);
        radial.mode.setValue(c.mode);
        // Centre {0, 0} maps to pixel (0, 0), so d is just the column index.
        radial.center.setValue({0, 0});
        radial.radius.setValue(4);
        radial.colorA.setValue(BLACK);
        radial.curve.setValue(LINEAR);
        radial.colorB.setValue(WHITE);
        radial.execute();
        EXPECT_EQ(row(radial.bitmap(), 0), c.expected);
    }
}

TEST(Radial, ZeroRadiusGivesADefinedImage) {
    for (int32_t mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        PixelSource source(5, 5, TRANSPARENT);
        Radial radial;
        radial.appendInput(&source);
        radial.mode.setValue(mode);
        radial.center.setValue({128, 128});
        radial.radius.setValue(0);
        // Centre 128 on 5 pixels is pixel 128 x 5 / 256 = 2. Only modes that mix a level inside
        // are checked; the other modes need only execute with a zero radius.
        radial.execute();
        // The centre pixel lies on the radius and takes the first level.
        if (mode == 0 || mode == 2 || mode == 3) {
            EXPECT_EQ(radial.bitmap().at(2, 2), blendOver(curveTable(LINEAR).mix(BLACK, WHITE, 0), TRANSPARENT));
        }
    }
}

// The straightforward per-pixel forms, for comparison on random parameters.
Bitmap referenceGradient(int32_t mode, Int2 start, Int2 end, Color a, Color curve, Color b, const Bitmap& under) {
    int32_t width = under.width();
    int32_t height = under.height();
    Bitmap out(width, height);
    CurveTable table = curveTable(curve);
    // Positions scale by size / 256 with integer division: 64 on 8 pixels is column 2.
    int32_t x1 = start.x * width / 256, y1 = start.y * height / 256;
    int32_t x2 = end.x * width / 256, y2 = end.y * height / 256;
    float length = std::sqrt(float((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)));
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            // t is the projection of the pixel onto the start-to-end line, and level = t x 255 /
            // length. The level is therefore the dot product x 255 / length squared: 0 at start
            // and 255 at end.
            float t = float((j - x1) * (x2 - x1) + (i - y1) * (y2 - y1)) / length;
            int32_t level = int32_t(t * 255 / length);
            bool outside = false;
            if (mode == 3) {
                // Mode 3 folds, with bit 8 selecting the falling half: 300 becomes 255 - 44 = 211
                // and -127 becomes 126. No pixel counts as outside.
                level = (level & 256) ? 255 - (level & 255) : level & 255;
            } else {
                // Other modes clamp the level to 0..255 and note that the pixel was beyond an end.
                if (level < 0) level = 0, outside = true;
                if (level > 255) level = 255, outside = true;
                // Mode 1 reflects: levels 0 and 255 give 255, and 127 gives 1.
                if (mode == 1) level = 255 - 2 * std::min(level, 255 - level);
            }
            Pixel color = table.mix(a, b, level);
            // Only modes 0 and 1 clear alpha beyond the ends. Mode 2 and higher keep the clamped
            // end colour.
            if (outside && (mode == 0 || mode == 1)) color.a = 0;
            out.at(j, i) = blendOver(color, under.at(j, i));
        }
    }
    return out;
}

Bitmap referenceRadial(int32_t mode, Int2 center, int32_t radius, Color a, Color curve, Color b,
                       const Bitmap& under) {
    int32_t width = under.width();
    int32_t height = under.height();
    Bitmap out(width, height);
    CurveTable table = curveTable(curve);
    int32_t cx = center.x * width / 256, cy = center.y * height / 256;
    float r = float(radius);
    auto fold = [](int32_t l) { return (l & 256) ? 255 - (l & 255) : l & 255; };
    // a and b with alpha 0, used for the regions a mode leaves transparent.
    Pixel aClear = toPixel(a), bClear = toPixel(b);
    aClear.a = 0;
    bClear.a = 0;
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            float d = std::sqrt(float((j - cx) * (j - cx) + (i - cy) * (i - cy)));
            Pixel color;
            // Inside the radius, modes 0, 2 and 3 mix by distance. Mode 1 is transparent colorA
            // there, and modes 4 and up are transparent colorB.
            if (d <= r) {
                if (mode == 0 || mode == 2 || mode == 3) {
                    color = table.mix(a, b, int32_t(d * 255 / r) & 255);
                } else {
                    color = mode == 1 ? aClear : bClear;
                }
            } else if (mode == 0) {
                color = bClear;
            } else if (mode == 1) {
                color = table.mix(a, b, int32_t(std::min(d - r, r) * 255 / r) & 255);
            } else if (mode == 2) {
                color = toPixel(b);
            } else {
                color = table.mix(a, b, fold(int32_t(d * 255 / r)));
            }
            out.at(j, i) = blendOver(color, under.at(j, i));
        }
    }
    return out;
}

// The ASSERTs return from this helper at the first differing pixel, so a failing trial reports one
// pixel and the caller's loop goes on.
void expectSamePixels(const Bitmap& actual, const Bitmap& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (int32_t y = 0; y < expected.height(); ++y) {
        for (int32_t x = 0; x < expected.width(); ++x) {
            ASSERT_EQ(actual.at(x, y), expected.at(x, y)) << "at " << x << ", " << y;
        }
    }
}

TEST(Gradient, MatchesThePerPixelFormOnRandomParameters) {
    std::mt19937 random(11);
    // Coordinates reach past both sides of 0..256, so ends and centres often lie outside the
    // image.
    std::uniform_int_distribution<int32_t> coordinate(-64, 320), size(1, 70);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        int32_t mode = trial % 5;
        bool withInput = trial % 2 == 0;
        // Trials without input compare against 512 x 512 transparent pixels, the size the Rect
        // test shows for the default bitmap.
        int32_t width = withInput ? size(random) : 512, height = withInput ? size(random) : 512;
        Int2 start{coordinate(random), coordinate(random)}, end{coordinate(random), coordinate(random)};
        // Skips trials where both ends land on the same pixel, since the reference divides by the
        // zero length.
        if (start.x * width / 256 == end.x * width / 256 && start.y * height / 256 == end.y * height / 256) continue;
        Color a = randomColor(random), curve = randomColor(random), b = randomColor(random);
        PixelSource source(width, height,
                           withInput ? randomPixels(random, size_t(width * height))
                                     : std::vector<Pixel>(size_t(width * height), TRANSPARENT));
        Gradient gradient;
        if (withInput) gradient.appendInput(&source);
        gradient.mode.setValue(mode);
        gradient.start.setValue(start);
        gradient.end.setValue(end);
        gradient.colorA.setValue(a);
        gradient.curve.setValue(curve);
        gradient.colorB.setValue(b);
        gradient.execute();
        expectSamePixels(gradient.bitmap(), referenceGradient(mode, start, end, a, curve, b, source.bitmap()));
    }
}

TEST(Radial, MatchesThePerPixelFormOnRandomParameters) {
    std::mt19937 random(12);
    std::uniform_int_distribution<int32_t> coordinate(-64, 320), size(1, 70), radius(-30, 90);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        // mode % 6 also covers modes 4 and 5.
        int32_t mode = trial % 6;
        bool withInput = trial % 2 == 0;
        int32_t width = withInput ? size(random) : 512, height = withInput ? size(random) : 512;
        Int2 center{coordinate(random), coordinate(random)};
        int32_t r = radius(random);
        // A radius of 0 is replaced because the reference divides by r. Negative radii still run,
        // with every pixel outside since d is never negative.
        if (r == 0) r = 1;
        Color a = randomColor(random), curve = randomColor(random), b = randomColor(random);
        PixelSource source(width, height,
                           withInput ? randomPixels(random, size_t(width * height))
                                     : std::vector<Pixel>(size_t(width * height), TRANSPARENT));
        Radial radial;
        if (withInput) radial.appendInput(&source);
        radial.mode.setValue(mode);
        radial.center.setValue(center);
        radial.radius.setValue(r);
        radial.colorA.setValue(a);
        radial.curve.setValue(curve);
        radial.colorB.setValue(b);
        radial.execute();
        expectSamePixels(radial.bitmap(), referenceRadial(mode, center, r, a, curve, b, source.bitmap()));
    }
}

// ---- PerlinNoise ----------------------------------------------------------------

float referenceLattice(int32_t n) { return float(1.0 - double(hashNoise(n)) * 9.313225746154785e-10); }

float referenceNoise(float x, float y, int32_t seed) {
    // Uses floor rather than truncation, so negative coordinates (u - 1 in seamless mode) pick the
    // cell below: x = -0.25 gives ix = -1 and fx = 0.75.
    int32_t ix = int32_t(std::floor(x));
    float fx = x - float(ix);
    int32_t iy = int32_t(std::floor(y));
    float fy = y - float(iy);
    // Lattice index of the cell's corner. A step in x adds 1 and a step in y adds 57, so the four
    // corners are n, n + 1, n + 57 and n + 58.
    int32_t n = ix + 57 * iy + 137 * seed;
    // Bilinear blend of the four corner values by the fractional parts.
    return (1 - fy) * ((1 - fx) * referenceLattice(n) + fx * referenceLattice(n + 1)) +
           fy * ((1 - fx) * referenceLattice(n + 57) + fx * referenceLattice(n + 58));
}

struct NoiseParameters {
    // Divided by 255 into the per-octave weight factor: 255 gives 1, and the random test goes up
    // to 400.
    int32_t persistence;
    int32_t octaves;
    int32_t seed;
    // Only 1 selects the seamless blend. 0 and any other value are plain.
    int32_t seamless;
    Color low;
    Color high;
};

struct ReferenceNoise {
    // Raw fbm samples in row order, compared bit for bit with the operator's samples().
    std::vector<float> samples;
    Bitmap image;
};

ReferenceNoise referencePerlin(const NoiseParameters& p, int32_t width, int32_t height) {
    float factor = float(p.persistence) / 255;
    float sum = 0;
    float power = 1;
    // Sums factor^i for i = 0 to octaves, one term more than fbm adds, and amplitude is half the
    // reciprocal. Persistence 255 with 3 octaves gives 4 terms and an amplitude of 1 / 8.
    for (int32_t i = 0; i <= p.octaves; ++i, power *= factor) sum += power;
    float amplitude = 1 / (2 * sum);
    auto fbm = [&](float x, float y) {
        // With no octaves, or negative octaves, every sample is 0.5.
        if (p.octaves <= 0) return 0.5f;
        float total = 0;
        float weight = 1;
        float frequency = 1;
        // Each octave doubles the frequency and multiplies the weight by the factor.
        for (int32_t k = 0; k < p.octaves; ++k, weight *= factor, frequency *= 2) {
            total += referenceNoise(frequency * x, frequency * y, p.seed) * amplitude * weight;
        }
        return total + 0.5f;
    };
    std::vector<float> samples;
    float minimum = 1, maximum = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            float u = float(x) / float(width), v = float(y) / float(height);
            // Seamless mode blends fbm at (u, v) with copies shifted one whole unit, weighted by u
            // and v. Near the right edge the weight moves onto fbm(u - 1, v), close to fbm(0, v),
            // which is the left edge's value. The bottom edge works the same way.
            float s = p.seamless == 1 ? (1 - v) * ((1 - u) * fbm(u, v) + u * fbm(u - 1, v)) +
                                            v * ((1 - u) * fbm(u, v - 1) + u * fbm(u - 1, v - 1))
                                      : fbm(u, v);
            samples.push_back(s);
            minimum = std::min(minimum, s);
            maximum = std::max(maximum, s);
        }
    }
    Bitmap out(width, height);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Stretches each sample so the smallest maps to 0 and the largest to 1. With one sample
        // the range is 0.
        float k = (samples[i] - minimum) * (1 / (maximum - minimum));
        // Linear mix from low to high in each channel, truncated.
        auto channel = [k](uint8_t lo, uint8_t hi) { return uint8_t(int32_t(lo * (1 - k) + hi * k)); };
        out.pixels()[i] = Pixel{channel(p.low.r, p.high.r), channel(p.low.g, p.high.g), channel(p.low.b, p.high.b),
                                channel(p.low.a, p.high.a)};
    }
    return {samples, std::move(out)};
}

void configure(PerlinNoise& noise, const NoiseParameters& p) {
    noise.persistence.setValue(p.persistence);
    noise.octaves.setValue(p.octaves);
    noise.seed.setValue(p.seed);
    noise.seamless.setValue(p.seamless);
    noise.colorLow.setValue(p.low);
    noise.colorHigh.setValue(p.high);
}

TEST(PerlinNoise, MatchesThePerPixelFormOnRandomParameters) {
    std::mt19937 random(13);
    std::uniform_int_distribution<int32_t> persistence(0, 400), octaves(1, 12), size(1, 60);
    std::uniform_int_distribution<int32_t> seed(-100000, 100000);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        // Seamless is off for every third trial.
        NoiseParameters p{persistence(random), octaves(random), seed(random), trial % 3 == 0 ? 0 : 1,
                          randomColor(random), randomColor(random)};
        int32_t width = size(random), height = size(random);
        PixelSource source(width, height, TRANSPARENT);
        PerlinNoise noise;
        noise.appendInput(&source);
        configure(noise, p);
        noise.execute();
        ReferenceNoise expected = referencePerlin(p, width, height);
        // Identical to the bit: the stretch to the colour range would hide
        // most differences in the last place.
        ASSERT_EQ(noise.samples().size(), expected.samples.size());
        for (size_t i = 0; i < expected.samples.size(); ++i) {
            // bit_cast compares the float bits, so last-place differences and -0.0 against 0.0
            // both count.
            ASSERT_EQ(std::bit_cast<uint32_t>(noise.samples()[i]), std::bit_cast<uint32_t>(expected.samples[i]))
                << "sample " << i;
        }
        // A single sample has no range to stretch; the reference divides by 0.
        if (width * height > 1) expectSamePixels(noise.bitmap(), expected.image);
    }
}

TEST(PerlinNoise, ReportsItsPersistenceAndAmplitude) {
    PerlinNoise noise;
    configure(noise, {255, 3, 1, 0, BLACK, WHITE});
    noise.execute();
    // Factor 255 / 255 = 1, so every octave weighs the same.
    EXPECT_EQ(noise.persistenceFactor, 1.0f);
    EXPECT_EQ(noise.amplitude, 0.125f);  // 1 / (2 x 4 terms)
}

TEST(PerlinNoise, SpansColorLowToColorHigh) {
    PerlinNoise noise;
    configure(noise, {128, 5, 42, 0, {10, 200, 0, 255}, {250, 20, 255, 255}});
    noise.execute();
    const Bitmap& bitmap = noise.bitmap();
    ASSERT_EQ(bitmap.size(), defaultBitmapSize);
    // Pixels are ordered by red only.
    auto [low, high] = std::minmax_element(bitmap.pixels(), bitmap.pixels() + bitmap.pixelCount(),
                                           [](Pixel a, Pixel b) { return a.r < b.r; });
    // The lowest sample stretches to k = 0, giving exactly colorLow's red of 10.
    EXPECT_EQ(low->r, 10);
    // The highest gives k = 1, but float rounding in 10 x (1 - k) + 250 x k may truncate to 249.
    EXPECT_GE(high->r, 249);
    // The same parameters give the same image on another operator.
    PerlinNoise again;
    // Same parameters on a second operator, so the image must depend on nothing else.
    configure(again, {128, 5, 42, 0, {10, 200, 0, 255}, {250, 20, 255, 255}});
    again.execute();
    expectSamePixels(again.bitmap(), bitmap);
}

TEST(PerlinNoise, InputLendsOnlyItsSize) {
    PixelSource red(40, 24, Pixel{255, 0, 0, 255});
    // Same size as red but a different colour and zero alpha.
    PixelSource blue(40, 24, Pixel{0, 0, 255, 0});
    PerlinNoise first, second;
    first.appendInput(&red);
    second.appendInput(&blue);
    configure(first, {100, 4, 9, 1, BLACK, WHITE});
    configure(second, {100, 4, 9, 1, BLACK, WHITE});
    first.execute();
    second.execute();
    EXPECT_EQ(first.bitmap().size(), (BitmapSize{40, 24}));
    // Identical output shows the input's pixels play no part, only its size.
    expectSamePixels(first.bitmap(), second.bitmap());
}

// Largest step between neighbouring pixels along one axis, and across the
// seam from the last column (or row) back to the first.
struct Steps {
    int inside = 0;
    int acrossSeam = 0;
};

Steps redSteps(const Bitmap& bitmap, bool horizontal) {
    Steps steps;
    // along runs in the direction of the steps, and across counts the lines.
    int32_t along = horizontal ? bitmap.width() : bitmap.height();
    int32_t across = horizontal ? bitmap.height() : bitmap.width();
    for (int32_t a = 0; a < across; ++a) {
        auto red = [&](int32_t i) { return int(horizontal ? bitmap.at(i, a).r : bitmap.at(a, i).r); };
        for (int32_t i = 1; i < along; ++i) steps.inside = std::max(steps.inside, std::abs(red(i) - red(i - 1)));
        // The seam step compares each line's last pixel with its first, as if the image were
        // tiled.
        steps.acrossSeam = std::max(steps.acrossSeam, std::abs(red(0) - red(along - 1)));
    }
    return steps;
}

TEST(PerlinNoise, SeamlessEdgesContinueIntoEachOther) {
    struct Case {
        const char* name;
        int32_t seamless;
        bool edgesMeet;
    };
    const Case cases[] = {
        {"seamless", 1, true},
        {"plain", 0, false},
        {"other values are plain", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PerlinNoise noise;
        configure(noise, {128, 3, 77, c.seamless, BLACK, WHITE});
        noise.execute();
        for (bool horizontal : {true, false}) {
            SCOPED_TRACE(horizontal ? "left and right" : "top and bottom");
            // Across the seam the image steps no more than between any two
            // neighbours inside it, where a plain image jumps.
            Steps steps = redSteps(noise.bitmap(), horizontal);
            // Seamless passes when the seam step is at most the largest inside step. Plain images,
            // including seamless 2, are expected to exceed it.
            EXPECT_EQ(steps.acrossSeam <= steps.inside, c.edgesMeet)
                << steps.acrossSeam << " across the seam, " << steps.inside << " inside";
        }
    }
}

TEST(PerlinNoise, DegenerateParametersGiveDefinedImages) {
    struct Case {
        const char* name;
        NoiseParameters parameters;
    };
    const Case cases[] = {
        {"no octaves", {128, 0, 1, 0, {30, 60, 90, 120}, WHITE}},
        {"negative octaves", {128, -3, 1, 1, {30, 60, 90, 120}, WHITE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelSource source(6, 5, TRANSPARENT);
        PerlinNoise noise;
        noise.appendInput(&source);
        // With seamless 1 in the negative case the four fbm terms are all 0.5 and the bilinear
        // weights sum to 1, so each sample is still 0.5.
        configure(noise, c.parameters);
        noise.execute();
        // Every sample is 0.5: a flat image in colorLow.
        for (int32_t i = 0; i < noise.bitmap().pixelCount(); ++i) {
            ASSERT_EQ(noise.bitmap().pixels()[i], (Pixel{30, 60, 90, 120}));
        }
    }
}

TEST(PerlinNoise, OctavesBeyondTheLimitActLikeTheLimit) {
    PixelSource source(16, 8, TRANSPARENT);
    PerlinNoise capped, absurd;
    capped.appendInput(&source);
    absurd.appendInput(&source);
    configure(capped, {200, PerlinNoise::MAX_OCTAVES, 3, 1, BLACK, WHITE});
    // 2^30 octaves must give the same pixels as MAX_OCTAVES.
    configure(absurd, {200, 1 << 30, 3, 1, BLACK, WHITE});
    capped.execute();
    absurd.execute();
    expectSamePixels(absurd.bitmap(), capped.bitmap());
}

TEST(PerlinNoise, RunawayPersistenceStaysInsideTheBitmap) {
    PixelSource source(8, 8, TRANSPARENT);
    PerlinNoise noise;
    noise.appendInput(&source);
    // The factor is INT32_MAX / 255 over 40 octaves. Only the size is checked, so the check needs
    // only that execute completes and keeps 8 x 8.
    configure(noise, {INT32_MAX, 40, 3, 1, BLACK, WHITE});
    noise.execute();
    EXPECT_EQ(noise.bitmap().size(), (BitmapSize{8, 8}));
}

}  // namespace
}  // namespace tarnwick
