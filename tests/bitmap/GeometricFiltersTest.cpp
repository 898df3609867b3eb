/*
 * Tests for the Displace, PolarCoords and Transform2D operators. Each test builds StoredBitmap
 * inputs and attaches them with appendInput: the source comes first and, for Displace, the map
 * second. It then sets the operator's parameters, calls execute and inspects bitmap(). Sources
 * made with positionPixel let an output pixel be read back as the source coordinate it sampled.
 * PolarCoords is also compared byte for byte with a direct per-pixel version of its mapping.
 */
#include "bitmap/GeometricFilters.h"

#include "base/MathUtil.h"
#include "bitmap/StoredBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace tarnwick {
namespace {

using test::pixelsOf;
using test::positionPixel;
using test::StoredBitmap;

// Builds a displacement-map pixel with red for the horizontal channel and green for the vertical
// one; blue is zero and alpha is opaque.
Pixel mapPixel(uint8_t red, uint8_t green) { return Pixel{red, green, 0, 255}; }

// The displaced source positions, read back from position-coded pixels.
std::vector<std::pair<int32_t, int32_t>> sourcePositions(const Bitmap& bitmap) {
    std::vector<std::pair<int32_t, int32_t>> positions;
    // Reads red as x and green as y, so these tests keep bitmaps within 256 columns and rows.
    for (Pixel p : pixelsOf(bitmap)) positions.emplace_back(p.r, p.g);
    return positions;
}

// One Displace scenario. The map is stored row-major with size.width entries per row, and expected
// lists the sampled source positions in the same row-major order.
struct DisplaceCase {
    const char* name;
    BitmapSize size;
    std::vector<Pixel> map;
    Int2 amount;
    int32_t gradientMode;
    int32_t wrap;
    std::vector<std::pair<int32_t, int32_t>> expected;
};

TEST(DisplaceTest, MovesPixelsByTheMap) {
    const Pixel centre = mapPixel(128, 128);
    const Pixel twoRight = mapPixel(130, 128);
    const Pixel h = mapPixel(20, 0);
    const Pixel z = mapPixel(0, 0);
    // Every flat-map case fits an offset of (channel − 128) × amount / 128, floored. For example,
    // red 130 with amount 128 gives +2, green 192 with amount 2 gives +1 row, and red 127 with
    // amount 1 gives −1/128, which floors to −1. With wrap 1 the read position wraps around the
    // bitmap; with any other value it clamps to the last column.
    const DisplaceCase cases[] = {
        {"a map of 128 leaves the source", {2, 2}, {centre, centre, centre, centre}, {100, -100}, 0, 0,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"offsets wrap", {4, 1}, std::vector<Pixel>(4, twoRight), {128, 0}, 0, 1, {{2, 0}, {3, 0}, {0, 0}, {1, 0}}},
        {"offsets clamp", {4, 1}, std::vector<Pixel>(4, twoRight), {128, 0}, 0, 0, {{2, 0}, {3, 0}, {3, 0}, {3, 0}}},
        {"wrap other than 1 clamps", {4, 1}, std::vector<Pixel>(4, twoRight), {128, 0}, 0, 2,
         {{2, 0}, {3, 0}, {3, 0}, {3, 0}}},
        {"negative offsets round toward minus infinity", {4, 1}, std::vector<Pixel>(4, mapPixel(127, 128)), {1, 0},
         0, 1, {{3, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"green moves rows", {1, 4}, std::vector<Pixel>(4, mapPixel(128, 192)), {0, 2}, 0, 1,
         {{0, 1}, {0, 2}, {0, 3}, {0, 0}}},
        // Slopes of 20 times 0.1 in float come to 2.00000003: across, j + 2.00000003 and j - 2.00000003
        // are truncated as a whole; down, only the offset is truncated.
        {"height field across", {8, 1}, {z, z, h, z, z, z, z, z}, {1, 0}, 1, 0,
         {{0, 0}, {3, 0}, {2, 0}, {0, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {"height field down", {1, 8}, {z, z, h, z, z, z, z, z}, {0, 1}, 1, 0,
         {{0, 0}, {0, 3}, {0, 2}, {0, 1}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}},
        {"height field neighbours wrap", {8, 1}, {z, z, z, z, z, z, z, h}, {1, 0}, 1, 1,
         {{6, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 0}, {7, 0}}},
    };
    // In the wrapping height-field case, x = 0 has the peak at x = 7 as its left neighbour. The
    // offset −2.00000003 truncates to −2 and wraps to column 6. At x = 6, 6 + 2.00000003 truncates
    // to 8 and wraps to 0.
    for (const DisplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBitmap source(c.size.width, c.size.height, positionPixel);
        StoredBitmap map(c.size.width, c.size.height,
                         [&](int32_t x, int32_t y) { return c.map[size_t(y * c.size.width + x)]; });
        Displace displace(1, 1);
        displace.appendInput(&source);
        displace.appendInput(&map);
        displace.amount.setValue(c.amount);
        displace.gradientMode.setValue(c.gradientMode);
        displace.wrap.setValue(c.wrap);
        displace.execute();
        EXPECT_EQ(sourcePositions(displace.bitmap()), c.expected);
    }
}

// Red 255 gives (255 − 128) × 128 / 128 = 127 columns. At x = 200 that reaches 327, which wraps
// modulo 256 to 71.
TEST(DisplaceTest, FullRedWithAmount128Samples127ToTheRight) {
    StoredBitmap source(256, 1, positionPixel);
    StoredBitmap map(256, 1, mapPixel(255, 128));
    Displace displace;
    displace.appendInput(&source);
    displace.appendInput(&map);
    displace.amount.setValue({128, 0});
    displace.wrap.setValue(1);
    displace.execute();
    EXPECT_EQ(displace.bitmap().at(0, 0), positionPixel(127, 0));
    EXPECT_EQ(displace.bitmap().at(200, 0), positionPixel(71, 0));
}

// Two failure paths: a source with no map, and a 2 × 2 map on a 4 × 4 source. Both give the
// expected all-black output, and the result keeps the source's size.
TEST(DisplaceTest, MissingOrMismatchedMapGivesOpaqueBlack) {
    StoredBitmap source(4, 4, positionPixel);
    StoredBitmap smallMap(2, 2, mapPixel(128, 128));
    Displace alone;
    alone.appendInput(&source);
    alone.execute();
    EXPECT_EQ(pixelsOf(alone.bitmap()), std::vector<Pixel>(16, Pixel{}));

    Displace mismatched;
    mismatched.appendInput(&source);
    mismatched.appendInput(&smallMap);
    mismatched.execute();
    EXPECT_EQ(mismatched.bitmap().size(), (BitmapSize{4, 4}));
    EXPECT_EQ(pixelsOf(mismatched.bitmap()), std::vector<Pixel>(16, Pixel{}));
}

// Each output pixel sits at offset (dx, dy) from the centre, with dy growing upward. Its distance
// r selects source row trunc(2r). Its angle, counted counter-clockwise from straight up, selects
// the column. For example, (2, 4) has dx = −2 and dy = 0, so r = 2 gives row 4, and a quarter turn
// gives column trunc(0.25 × 8) = 2.
TEST(PolarCoordsTest, RowsBecomeRingsAndColumnsAngles) {
    StoredBitmap source(8, 8, positionPixel);
    PolarCoords polar(1, 1);
    polar.appendInput(&source);
    polar.execute();
    ASSERT_EQ(polar.bitmap().size(), (BitmapSize{8, 8}));
    struct Case {
        const char* name;
        int32_t column;
        int32_t row;
        Pixel expected;
    };
    // Pixels farther than height / 2 from the centre are fully transparent, not black. The corner
    // (0, 0) lies 5.66 from the centre on this 8 × 8 bitmap, beyond the radius of 4.
    const Pixel outside{0, 0, 0, 0};
    const Case cases[] = {
        {"the centre reads row 0", 4, 4, positionPixel(0, 0)},
        {"straight up reads column 0", 4, 2, positionPixel(0, 4)},
        {"the rim wraps to row 0", 4, 0, positionPixel(0, 0)},
        {"a quarter turn left", 2, 4, positionPixel(2, 4)},
        {"straight down, half a turn", 4, 6, positionPixel(4, 4)},
        // PI = 3.1415 puts the diagonals a hair off the column boundaries.
        {"upper left diagonal", 2, 2, positionPixel(1, 5)},
        {"lower left diagonal", 2, 6, positionPixel(2, 5)},
        {"lower right diagonal", 6, 6, positionPixel(5, 5)},
        {"upper right diagonal", 6, 2, positionPixel(6, 5)},
        {"a corner is outside the disc", 0, 0, outside},
        {"the other corner too", 7, 7, outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(polar.bitmap().at(c.column, c.row), c.expected);
    }
}

// The mapping pixel by pixel, exactly as stated: the operator shares work
// between mirrored pixels and must give the same bytes.
Bitmap polarStraightforward(const Bitmap& source) {
    int32_t width = source.width();
    int32_t height = source.height();
    Bitmap result(width, height);
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            int32_t dx = j - width / 2;
            int32_t dy = height / 2 - i;
            float r = std::sqrt(float(dx * dx + dy * dy));
            if (r > float(height / 2)) {
                result.at(j, i) = Pixel{0, 0, 0, 0};
                continue;
            }
            double a;
            // The upper half uses −atan(dx/dy), which lies in [0, π/2) when dx ≤ 0 and is lifted
            // by 2π when dx > 0. The lower half adds π. On the horizontal axis the angle is set
            // directly, and the centre pixel gets 0.
            if (dy >= 1) {
                a = dx <= 0 ? -std::atan(double(dx) / dy) : double(2.0f * PI) - std::atan(double(dx) / dy);
            } else if (dy < 0) {
                a = double(PI) - std::atan(double(dx) / dy);
            } else {
                a = dx < 0 ? double(PI / 2.0f) : dx > 0 ? double(3.0f * PI / 2.0f) : 0.0;
            }
            // For power-of-two sizes the masks reduce u and v modulo width and height. Other
            // sizes, such as 33 × 17, check that the operator applies the same bit mask. A 1 × 1
            // bitmap gives r = 0 and a mask of 0, so it reads (0, 0).
            auto u = int32_t(std::trunc(a * 0.5 / double(PI) * width)) & (width - 1);
            auto v = int32_t(std::trunc(r * 2.0f)) & (height - 1);
            result.at(j, i) = source.at(u, v);
        }
    }
    return result;
}

TEST(PolarCoordsTest, MatchesThePixelByPixelMapping) {
    // The sizes cover square, wide, tall, odd and single-pixel bitmaps. The source packs both
    // coordinates into all four channels, so any misplaced sample changes the bytes.
    const BitmapSize sizes[] = {{512, 512}, {64, 16}, {16, 64}, {33, 17}, {1, 1}};
    for (BitmapSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        StoredBitmap source(size.width, size.height, [](int32_t x, int32_t y) {
            return Pixel{uint8_t(x), uint8_t(y), uint8_t(x >> 8), uint8_t(y >> 8)};
        });
        PolarCoords polar;
        polar.appendInput(&source);
        polar.execute();
        EXPECT_EQ(pixelsOf(polar.bitmap()), pixelsOf(polarStraightforward(source.bitmap())));
    }
}

TEST(PolarCoordsTest, WithoutInputIsOpaqueBlack) {
    PolarCoords polar(2, 2);
    polar.execute();
    // With no input, the output takes defaultBitmapSize and is filled with Pixel{}.
    EXPECT_EQ(polar.bitmap().size(), defaultBitmapSize);
    EXPECT_EQ(polar.bitmap().at(0, 0), Pixel{});
}

StoredBitmap redColumns() {
    // Red rises by 10 per column, so a red value identifies the column it came from.
    return StoredBitmap(8, 8, [](int32_t x, int32_t) { return Pixel{uint8_t(10 * x), 0, 0, 255}; });
}

std::vector<int32_t> redsOfRow(const Bitmap& bitmap, int32_t row) {
    std::vector<int32_t> reds;
    for (int32_t x = 0; x < bitmap.width(); ++x) reds.push_back(bitmap.at(x, row).r);
    return reds;
}

TEST(Transform2DTest, MovesAndZoomsTheSource) {
    struct Case {
        const char* name;
        Int2 translate;
        Int2 zoom;
        Int2 pivot;
        std::vector<int32_t> expectedRow;
    };
    // Translate is measured in 256ths of the size, so on 8 columns 64 shifts the read position by
    // 2 columns and −32 by −1, wrapping at both edges. With zoom 256 the pivot has no effect.
    const Case cases[] = {
        {"neutral settings copy, whatever the pivot", {0, 0}, {256, 256}, {77, 13}, {0, 10, 20, 30, 40, 50, 60, 70}},
        {"a positive translate reads further right", {64, 0}, {256, 256}, {0, 0}, {20, 30, 40, 50, 60, 70, 0, 10}},
        {"a negative translate wraps from the right", {-32, 0}, {256, 256}, {0, 0},
         {70, 0, 10, 20, 30, 40, 50, 60}},
        // Steps of 2^2.5; the sample in the last column is not blended with
        // the first one across the seam.
        {"zoom 128 shrinks and tiles", {0, 0}, {128, 128}, {0, 0}, {0, 56, 33, 9, 66, 42, 19, 70}},
        {"zoom about the pivot", {0, 0}, {128, 256}, {128, 0}, {53, 30, 6, 63, 40, 16, 70, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBitmap source = redColumns();
        Transform2D transform(1, 1);
        transform.appendInput(&source);
        transform.translate.setValue(c.translate);
        transform.zoom.setValue(c.zoom);
        transform.pivot.setValue(c.pivot);
        transform.execute();
        EXPECT_EQ(redsOfRow(transform.bitmap(), 0), c.expectedRow);
    }
}

// A default-constructed Transform2D copies the source exactly.
TEST(Transform2DTest, NewOperatorIsTheIdentity) {
    StoredBitmap source(4, 4, positionPixel);
    Transform2D transform;
    transform.appendInput(&source);
    transform.execute();
    EXPECT_EQ(pixelsOf(transform.bitmap()), pixelsOf(source.bitmap()));
}

TEST(Transform2DTest, Rotation64TurnsAQuarterCounterClockwiseOnScreen) {
    // A smooth ramp, so the small excess over 90 degrees (64 of 255 steps)
    // changes the filtered values by a level or two at most.
    StoredBitmap source(16, 16, [](int32_t x, int32_t y) { return Pixel{uint8_t(8 * x), uint8_t(8 * y), 0, 255}; });
    Transform2D transform;
    transform.appendInput(&source);
    transform.rotation.setValue(64);
    transform.pivot.setValue({128, 128});
    transform.execute();
    // The output at (8 + X, 8 + Y) reads the source at (8 - Y, 8 + X).
    for (int32_t y = 4; y <= 12; ++y) {
        for (int32_t x = 4; x <= 12; ++x) {
            Pixel p = transform.bitmap().at(x, y);
            // For example, output (12, 8) has X = 4 and Y = 0, so it reads source (8, 12): red 64
            // and green 96.
            int32_t expectedRed = 8 * (8 - (y - 8));
            int32_t expectedGreen = 8 * (8 + (x - 8));
            EXPECT_LE(std::abs(p.r - expectedRed), 2) << x << ", " << y;
            EXPECT_LE(std::abs(p.g - expectedGreen), 2) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace tarnwick
