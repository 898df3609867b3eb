/*
 * Checks two resizing operators. CanvasSize places or tiles an input on a canvas of its own size
 * and paints the fill colour elsewhere. ImageSize resamples an input to a target size with a
 * nearest or bilinear filter. Each test builds a StoredBitmap source, appends it, sets parameters,
 * executes and compares pixels. The loading tests decode a StreamBytes record and check that the
 * reader stops just before a trailing 777. positionPixel sources let each output pixel be traced
 * back to the source position it shows.
 */
#include "bitmap/Sizing.h"

#include "bitmap/StoredBitmap.h"
#include "core/StreamReader.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

using test::pixelsOf;
using test::positionPixel;
using test::StoredBitmap;
using test::StreamBytes;

// Its alpha of 99 differs from positionPixel's 255, so no source pixel can be mistaken for fill.
const Pixel FILL{9, 9, 9, 99};

// The canvas row by row, each pixel the source column it shows or -1 for fill
// (sources here are one row high, or one column wide).
std::vector<int32_t> shownColumns(const Bitmap& canvas) {
    std::vector<int32_t> shown;
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            Pixel p = canvas.at(x, y);
            // On a one-row source positionPixel gives r = column and g = 0; on a one-column source
            // it gives r = 0 and g = row. Either way r + g is the source index.
            shown.push_back(p == FILL ? -1 : p.r + p.g);
        }
    }
    return shown;
}

TEST(CanvasSizeTest, LoadReadsTheSizeBeforeTheParameters) {
    StreamBytes bytes;
    // Record order: width 8 and height 4, then alignX, alignY and tile as constants, then the fill
    // as a 0 byte followed by four colour bytes. 0x04030201 comes back as Color{1, 2, 3, 4}.
    bytes.int32(8).int32(4).constInt(1).constInt(2).constInt(1).byte(0).u32(0x04030201).int32(777);
    StreamReader stream(bytes.span());
    CanvasSize canvas;
    canvas.load(stream);
    ASSERT_FALSE(stream.failed());
    EXPECT_EQ(canvas.bitmap().size(), (BitmapSize{8, 4}));
    EXPECT_EQ(canvas.alignX.getValue(), 1);
    EXPECT_EQ(canvas.alignY.getValue(), 2);
    EXPECT_EQ(canvas.tile.getValue(), 1);
    EXPECT_EQ(canvas.fill.getValue(), (Color{1, 2, 3, 4}));
    // Reading 777 next shows that load consumed exactly its record.
    EXPECT_EQ(stream.readInt32(), 777);

    // Invalidation keeps the stored size, with or without an input.
    canvas.invalidate();
    EXPECT_EQ(canvas.bitmap().size(), (BitmapSize{8, 4}));
    canvas.execute();
    EXPECT_EQ(canvas.bitmap().size(), (BitmapSize{8, 4}));
    // Executing with no input keeps the loaded 8×4 and fills it with Pixel{}; (7, 3) is its last
    // pixel.
    EXPECT_EQ(canvas.bitmap().at(7, 3), Pixel{});
}

TEST(CanvasSizeTest, PlacesAnUntiledSourceByAlignment) {
    struct Case {
        const char* name;
        BitmapSize source;
        BitmapSize canvas;
        int32_t alignX;
        int32_t alignY;
        std::vector<int32_t> expected;
    };
    // Alignment 0 puts a smaller source against the right or bottom edge, yet shows the left part
    // of a larger one. Alignment 2 mirrors that. Alignment 1 centres with integer halving, so 5 −
    // 2 = 3 spare columns leave one fill column before the source and two after it.
    const Case cases[] = {
        {"smaller, 0 at the right edge", {2, 1}, {4, 1}, 0, 0, {-1, -1, 0, 1}},
        {"smaller, 1 centred", {2, 1}, {5, 1}, 1, 0, {-1, 0, 1, -1, -1}},
        {"smaller, 2 at the left edge", {2, 1}, {4, 1}, 2, 0, {0, 1, -1, -1}},
        {"smaller, unknown alignment acts as 0", {2, 1}, {4, 1}, 7, 0, {-1, -1, 0, 1}},
        {"larger, 0 shows the left part", {4, 1}, {2, 1}, 0, 0, {0, 1}},
        {"larger, 1 shows the middle", {4, 1}, {2, 1}, 1, 0, {1, 2}},
        {"larger, 2 shows the right part", {4, 1}, {2, 1}, 2, 0, {2, 3}},
        {"rows: smaller, 0 at the bottom", {1, 2}, {1, 4}, 0, 0, {-1, -1, 0, 1}},
        {"rows: larger, 2 shows the bottom part", {1, 4}, {1, 2}, 0, 2, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBitmap source(c.source.width, c.source.height, positionPixel);
        // tile is left at its default, which these results show to be untiled.
        CanvasSize canvas(c.canvas.width, c.canvas.height);
        canvas.appendInput(&source);
        canvas.alignX.setValue(c.alignX);
        canvas.alignY.setValue(c.alignY);
        canvas.fill.setValue({FILL.r, FILL.g, FILL.b, FILL.a});
        canvas.execute();
        EXPECT_EQ(shownColumns(canvas.bitmap()), c.expected);
    }
}

TEST(CanvasSizeTest, CentresAnInputWithFillOnBothSides) {
    StoredBitmap source(4, 4, positionPixel);
    CanvasSize canvas(8, 4);
    canvas.appendInput(&source);
    canvas.alignX.setValue(1);
    canvas.fill.setValue({FILL.r, FILL.g, FILL.b, FILL.a});
    canvas.execute();
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // A 4-wide source centred on 8 leaves 2 fill columns on each side. The heights are
            // equal, so alignY plays no part.
            Pixel expected = x >= 2 && x < 6 ? positionPixel(x - 2, y) : FILL;
            EXPECT_EQ(canvas.bitmap().at(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(CanvasSizeTest, TilesFromTheAlignedOffset) {
    struct Case {
        const char* name;
        int32_t canvasWidth;
        int32_t alignX;
        std::vector<int32_t> expected;
    };
    // A source of 4 columns on one row.
    const Case cases[] = {
        {"0 starts at the first column", 6, 0, {0, 1, 2, 3, 0, 1}},
        {"1 starts half a tile in", 6, 1, {2, 3, 0, 1, 2, 3}},
        {"2 starts at the canvas size modulo the tile", 6, 2, {2, 3, 0, 1, 2, 3}},
        {"2 with a whole number of tiles", 8, 2, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"a canvas smaller than the tile shows its start", 3, 0, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBitmap source(4, 1, positionPixel);
        CanvasSize canvas(c.canvasWidth, 1);
        canvas.appendInput(&source);
        canvas.alignX.setValue(c.alignX);
        canvas.tile.setValue(1);
        canvas.fill.setValue({FILL.r, FILL.g, FILL.b, FILL.a});
        canvas.execute();
        EXPECT_EQ(shownColumns(canvas.bitmap()), c.expected);
    }
}

TEST(CanvasSizeTest, TilesRowsAndColumnsAndShowsTheTopLeftOfALargerSource) {
    StoredBitmap source(4, 4, positionPixel);
    CanvasSize larger(6, 6);
    larger.appendInput(&source);
    larger.tile.setValue(1);
    larger.execute();
    // With the default alignments, column 5 shows 5 mod 4 = 1 and row 5 shows row 1; column 4
    // wraps back to 0.
    EXPECT_EQ(larger.bitmap().at(5, 5), positionPixel(1, 1));
    EXPECT_EQ(larger.bitmap().at(4, 2), positionPixel(0, 2));

    CanvasSize smaller(2, 2);
    smaller.appendInput(&source);
    smaller.tile.setValue(1);
    smaller.execute();
    EXPECT_EQ(pixelsOf(smaller.bitmap()),
              (std::vector<Pixel>{positionPixel(0, 0), positionPixel(1, 0), positionPixel(0, 1), positionPixel(1, 1)}));
}

TEST(CanvasSizeTest, AnEmptySourceLeavesTheFill) {
    StoredBitmap empty(0, 0, Pixel{});
    // Both settings are tried, because with tiling on, a 0×0 source gives a tile of zero width and
    // height.
    for (int32_t tile : {0, 1}) {
        SCOPED_TRACE(tile);
        CanvasSize canvas(2, 2);
        canvas.appendInput(&empty);
        canvas.tile.setValue(tile);
        canvas.fill.setValue({FILL.r, FILL.g, FILL.b, FILL.a});
        canvas.execute();
        EXPECT_EQ(pixelsOf(canvas.bitmap()), std::vector<Pixel>(4, FILL));
    }
}

TEST(ImageSizeTest, LoadReadsTheSizeBeforeTheFilter) {
    StreamBytes bytes;
    // The record holds width 16, height 2 and filter 1 as a constant; 777 must still be unread
    // after it.
    bytes.int32(16).int32(2).constInt(1).int32(777);
    StreamReader stream(bytes.span());
    ImageSize image;
    image.load(stream);
    ASSERT_FALSE(stream.failed());
    EXPECT_EQ(image.bitmap().size(), (BitmapSize{16, 2}));
    EXPECT_EQ(image.filter.getValue(), 1);
    EXPECT_EQ(stream.readInt32(), 777);
}

TEST(ImageSizeTest, NearestTakesTheSampleAtTheStartOfEachStep) {
    struct Case {
        const char* name;
        BitmapSize source;
        BitmapSize target;
        std::vector<std::pair<int32_t, int32_t>> expected;  // source position per target pixel
    };
    // Each target pixel takes the source position target × source / target size, truncated. For 4
    // to 3 the step is 4/3, so the positions 0, 1.33 and 2.67 read columns 0, 1 and 2, and 2.67 is
    // not rounded up to 3.
    const Case cases[] = {
        {"halving takes every second pixel from the first",
         {4, 4},
         {2, 2},
         {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
        {"doubling repeats each pixel", {2, 1}, {4, 1}, {{0, 0}, {0, 0}, {1, 0}, {1, 0}}},
        {"three from four steps by 1.33", {4, 1}, {3, 1}, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBitmap source(c.source.width, c.source.height, positionPixel);
        ImageSize image(c.target.width, c.target.height);
        image.appendInput(&source);
        image.execute();
        std::vector<Pixel> expected;
        for (auto [x, y] : c.expected) expected.push_back(positionPixel(x, y));
        EXPECT_EQ(pixelsOf(image.bitmap()), expected);
    }
}

TEST(ImageSizeTest, BilinearClampsAtTheEdges) {
    StoredBitmap row(2, 1, [](int32_t x, int32_t) { return Pixel{uint8_t(x * 255), 0, 0, 255}; });
    ImageSize wider(4, 1);
    wider.appendInput(&row);
    wider.filter.setValue(1);
    wider.execute();
    // Steps of one half; the last column has no right neighbour to blend.
    std::vector<uint8_t> reds;
    for (Pixel p : pixelsOf(wider.bitmap())) reds.push_back(p.r);
    // The sample positions are 0, 0.5, 1 and 1.5. Halfway between 0 and 255 truncates to 127, and
    // 1.5 has no right neighbour, so it stays 255.
    EXPECT_EQ(reds, (std::vector<uint8_t>{0, 127, 255, 255}));

    // The red corners are 0, 100, 50 and 150. Target (3, 3) samples 1.5, 1.5, past the last pixel
    // in both directions, so it keeps the corner's 150.
    StoredBitmap square(2, 2, [](int32_t x, int32_t y) { return Pixel{uint8_t(x * 100 + y * 50), 0, 0, 255}; });
    ImageSize larger(4, 4);
    larger.appendInput(&square);
    larger.filter.setValue(1);
    larger.execute();
    // Rows blend to 50 and 100 first, truncated, then the two rows to 75.
    EXPECT_EQ(larger.bitmap().at(1, 1).r, 75);
    EXPECT_EQ(larger.bitmap().at(3, 3).r, 150);
}

TEST(ImageSizeTest, AnUnknownFilterLeavesThePixels) {
    StoredBitmap source(2, 2, positionPixel);
    ImageSize image(2, 2);
    image.appendInput(&source);
    // The sizes match, so the first run with the default filter already copies the source. The
    // second run then shows that filter 2 leaves those pixels unchanged.
    image.execute();
    image.filter.setValue(2);
    image.execute();
    EXPECT_EQ(pixelsOf(image.bitmap()), pixelsOf(source.bitmap()));
}

// Unlike Merge without input, ImageSize keeps the 3×2 given to its constructor.
TEST(ImageSizeTest, WithoutInputIsOpaqueBlackAtItsOwnSize) {
    ImageSize image(3, 2);
    image.execute();
    EXPECT_EQ(pixelsOf(image.bitmap()), std::vector<Pixel>(6, Pixel{}));
}

}  // namespace
}  // namespace tarnwick
