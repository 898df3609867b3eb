/*
 * Checks the per-pixel layer merge by building small hand-made bitmaps, appending them as inputs,
 * setting the blend operation, alpha mode, clamp flag and two constant colours, then executing and
 * reading pixels back. Most tests go through mergePixels, which merges two 1×1 layers so that each
 * table row pins the arithmetic of one pixel. The first bitmap input is the lower layer, and each
 * further bitmap input is combined with the result so far; an input that is not a bitmap is passed
 * over. The output takes the lower layer's size, not the size given to the constructor.
 */
#include "bitmap/Merge.h"

#include "bitmap/StoredBitmap.h"
#include "core/FloatOperator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarnwick {
namespace {

using test::pixelsOf;
using test::positionPixel;
using test::StoredBitmap;

// The selections mergePixels applies; clampResult is written to the clamp parameter as 1 or 0,
// which decides whether results outside 0 to 255 saturate or wrap around modulo 256.
struct MergeSetup {
    int32_t blendOp;
    int32_t alphaMode;
    bool clampResult;
};

// Merges two single pixels and answers the result.
Pixel mergePixels(Pixel lower, Pixel upper, MergeSetup setup) {
    // Both layers are 1×1, so pixel (0, 0) is the only one to read back.
    StoredBitmap a(1, 1, lower);
    StoredBitmap b(1, 1, upper);
    Merge merge(1, 1);
    merge.appendInput(&a);
    merge.appendInput(&b);
    merge.blendOp.setValue(setup.blendOp);
    merge.alphaMode.setValue(setup.alphaMode);
    merge.clamp.setValue(setup.clampResult ? 1 : 0);
    // Small distinct values let the operation 14 case tell which of the two colours each channel
    // came from.
    merge.color1.setValue({1, 2, 3, 4});
    merge.color2.setValue({5, 6, 7, 8});
    merge.execute();
    return merge.bitmap().at(0, 0);
}

// Worked numbers in mode 5. Multiply is (lower × upper) >> 8, so 200 × 100 = 20000 gives 78.
// Screen is 255 − ((255 − lower)(255 − upper) >> 8), so 55 × 155 >> 8 = 33 gives 222. Overlay
// follows the lower value: lower 200 gives 255 − (2 × 8525 >> 8) = 189, and lower 100 gives 2 ×
// 15000 >> 8 = 117. Dodge is (lower << 8) / (255 − upper), so 51200 / 155 = 330 clamps to 255 or
// wraps to 74.
TEST(MergeTest, BlendOperationsPerChannel) {
    // Alpha mode 5 stores clamp(op(lower, upper)) in every colour channel and
    // the upper alpha, so the operation shows directly.
    struct Case {
        const char* name;
        int32_t blendOp;
        bool clampResult;
        Pixel lower;
        Pixel upper;
        Pixel expected;
    };
    // The blue channels are equal, so blue shows each operation's result for equal inputs: 0 for
    // subtract, xor, remainder and difference, and color2 for operation 14.
    const Pixel lower{200, 100, 30, 255};
    const Pixel upper{100, 150, 30, 255};
    // Wrapped results are taken modulo 256: 100 − 150 = −50 gives 206. A zero upper value in
    // operation 10 leaves the lower value, while 5 % 2 still gives 1 in the same pixel. In the
    // last row red comes from color1 because 200 > 100; green and blue come from color2 because
    // 100 < 150 and 30 is not greater than 30.
    const Case cases[] = {
        {"0 weighted mix gives the upper colour when opaque", 0, true, lower, upper, {100, 150, 30, 255}},
        {"1 multiply", 1, true, lower, upper, {78, 58, 3, 255}},
        {"2 screen", 2, true, lower, upper, {222, 192, 58, 255}},
        {"3 overlay, both halves", 3, true, lower, upper, {189, 117, 7, 255}},
        {"4 dodge clamps", 4, true, lower, upper, {255, 243, 34, 255}},
        {"4 dodge wraps", 4, false, lower, upper, {74, 243, 34, 255}},
        {"4 dodge by 255 saturates", 4, false, {10, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"5 add clamps", 5, true, lower, upper, {255, 250, 60, 255}},
        {"5 add wraps: 200 + 100 gives 44", 5, false, lower, upper, {44, 250, 60, 255}},
        {"6 subtract clamps", 6, true, lower, upper, {100, 0, 0, 255}},
        {"6 subtract wraps", 6, false, lower, upper, {100, 206, 0, 255}},
        {"7 and", 7, true, lower, upper, {64, 4, 30, 255}},
        {"8 or", 8, true, lower, upper, {236, 246, 30, 255}},
        {"9 xor", 9, true, lower, upper, {172, 242, 0, 255}},
        {"10 remainder", 10, true, lower, upper, {0, 100, 0, 255}},
        {"10 remainder by zero keeps the lower value", 10, true, {77, 5, 9, 255}, {0, 2, 0, 255}, {77, 1, 9, 255}},
        {"11 minimum", 11, true, lower, upper, {100, 100, 30, 255}},
        {"12 maximum", 12, true, lower, upper, {200, 150, 30, 255}},
        {"13 difference", 13, true, lower, upper, {100, 50, 0, 255}},
        {"14 color1 where lower is greater, else color2", 14, true, lower, upper, {1, 6, 7, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alpha mode 5 is fixed for every row; SCOPED_TRACE puts the row's name on any failure.
        EXPECT_EQ(mergePixels(c.lower, c.upper, {c.blendOp, 5, c.clampResult}), c.expected);
    }
}

TEST(MergeTest, AlphaModes) {
    struct Case {
        const char* name;
        int32_t blendOp;
        int32_t alphaMode;
        bool clampResult;
        Pixel expected;
    };
    // The two alphas, 128 and 64, differ, so the modes can be told apart. The union alpha 161 is
    // 255 − (127 × 191 >> 8) = 255 − 94. Mode 1 multiplies only the alphas, 128 × 64 >> 8 = 32,
    // and keeps the lower colours. Modes 2, 3 and 5 share the colours 78, 78, 48, the multiply of
    // 200 × 100, 100 × 200 and 50 × 250 shifted by 8. Mode 6 gives 128 × 100 / 255 = 50.
    const Pixel lower{200, 100, 50, 128};
    const Pixel upper{100, 200, 250, 64};
    // In the wrapped subtract case the blue 243 is −13 taken modulo 256; the clamped case turns
    // that same −13 into 0.
    const Case cases[] = {
        {"0 covers by upper alpha, alpha is the union", 1, 0, true, {168, 93, 49, 161}},
        {"0 hands the union alpha to operation 0", 0, 0, true, {188, 108, 69, 161}},
        {"0 shifts a negative result arithmetically, clamped", 6, 0, true, {174, 49, 0, 161}},
        {"0 shifts a negative result arithmetically, wrapped", 6, 0, false, {174, 49, 243, 161}},
        {"1 blends alpha only", 1, 1, true, {200, 100, 50, 32}},
        {"1 gives operation 0 the union weight", 0, 1, true, {200, 100, 50, 102}},
        {"2 blends alpha first, then colours", 1, 2, true, {78, 78, 48, 32}},
        {"2 hands the new alpha to operation 0", 0, 2, true, {136, 162, 174, 102}},
        {"3 product alpha", 1, 3, true, {78, 78, 48, 32}},
        {"3 with a weight below the upper alpha extrapolates, clamped", 0, 3, true, {0, 255, 255, 32}},
        {"3 with a weight below the upper alpha extrapolates, wrapped", 0, 3, false, {0, 44, 194, 32}},
        {"4 keeps the lower alpha", 1, 4, true, {168, 93, 49, 128}},
        {"4 hands the lower alpha to operation 0", 0, 4, true, {186, 111, 74, 128}},
        {"5 takes the upper alpha", 1, 5, true, {78, 78, 48, 64}},
        {"6 masks the lower alpha by the upper red", 1, 6, true, {200, 100, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergePixels(lower, upper, {c.blendOp, c.alphaMode, c.clampResult}), c.expected);
    }
}

TEST(MergeTest, MaskModeWithWhiteKeepsAlphaAndWithBlackClearsIt) {
    // These numbers fit lower alpha × upper red / 255: 77 × 255 / 255 keeps 77, and a red of 0
    // gives 0. Overlay is selected, yet the colours stay the lower ones in mode 6.
    EXPECT_EQ(mergePixels({9, 8, 7, 77}, {255, 255, 255, 255}, {3, 6, true}), (Pixel{9, 8, 7, 77}));
    EXPECT_EQ(mergePixels({9, 8, 7, 77}, {0, 0, 0, 255}, {3, 6, true}), (Pixel{9, 8, 7, 0}));
}

// Multiply in mode 5 on 2×2 layers gives the same pixel everywhere although the lower layer
// varies. Red (100 + x) × 128 >> 8 is 50 for x of 0 and 1 (101 × 128 = 12928, and 12928 / 256 =
// 50.5 is truncated). Green (200 + y) × 64 >> 8 is 50, and blue 255 × 255 >> 8 is 254. Clamp stays
// at its default.
TEST(MergeTest, OpaqueInputsWithProductAndUpperAlpha) {
    StoredBitmap a(2, 2, [](int32_t x, int32_t y) { return Pixel{uint8_t(100 + x), uint8_t(200 + y), 255, 255}; });
    StoredBitmap b(2, 2, Pixel{128, 64, 255, 255});
    Merge merge(2, 2);
    merge.appendInput(&a);
    merge.appendInput(&b);
    merge.blendOp.setValue(1);
    merge.alphaMode.setValue(5);
    merge.execute();
    EXPECT_EQ(merge.bitmap().at(0, 0), (Pixel{50, 50, 254, 255}));
    EXPECT_EQ(merge.bitmap().at(1, 1), (Pixel{50, 50, 254, 255}));
    EXPECT_EQ(merge.bitmap().at(1, 0), (Pixel{50, 50, 254, 255}));
    EXPECT_EQ(merge.bitmap().at(0, 1), (Pixel{50, 50, 254, 255}));
}

TEST(MergeTest, OneInputIsACopyAndNoInputIsOpaqueBlack) {
    StoredBitmap a(3, 2, positionPixel);
    // The merge is constructed at 7×7, yet the result matches the single 3×2 input pixel for
    // pixel.
    Merge merge(7, 7);
    merge.appendInput(&a);
    merge.execute();
    EXPECT_EQ(pixelsOf(merge.bitmap()), pixelsOf(a.bitmap()));

    Merge alone(4, 4);
    // With no input the 4×4 given to the constructor is not used; the result takes
    // defaultBitmapSize, and reading (511, 511) relies on that default reaching so far.
    alone.execute();
    EXPECT_EQ(alone.bitmap().size(), defaultBitmapSize);
    EXPECT_EQ(alone.bitmap().at(511, 511), Pixel{});
}

// Each case lays a positionPixel upper bitmap over a uniform lower one. The column and row lists
// are crossed, so a lower pixel shows upper content only when both its column and its row appear.
// A 2-wide layer on 4 leaves 2 spare columns, one on each side, so it covers lower columns 1 and
// 2. An offset of −2 moves the start from 1 to −1, which leaves only upper column 1 on lower
// column 0. A 4-wide layer on 2 starts at −1 and shows upper columns 1 and 2.
TEST(MergeTest, UpperLayerIsCentredOffsetAndCut) {
    // Operation 0 in mode 5 replaces with the opaque upper pixel, so each
    // written pixel names the upper position it came from.
    const Pixel base{1, 1, 1, 1};
    struct Case {
        const char* name;
        int32_t lowerSize;
        int32_t upperSize;
        Int2 offset;
        // For each lower pixel, the upper position it shows, or -1 for none.
        std::vector<std::pair<int32_t, int32_t>> shownColumns;  // (lower column, upper column)
        std::vector<std::pair<int32_t, int32_t>> shownRows;
    };
    const Case cases[] = {
        {"smaller layer centred", 4, 2, {0, 0}, {{1, 0}, {2, 1}}, {{1, 0}, {2, 1}}},
        {"moved left past the edge", 4, 2, {-2, 0}, {{0, 1}}, {{1, 0}, {2, 1}}},
        {"moved right past the edge", 4, 2, {5, 0}, {{3, 0}}, {{1, 0}, {2, 1}}},
        {"moved down by one", 4, 2, {0, 1}, {{1, 0}, {2, 1}}, {{2, 0}, {3, 1}}},
        {"moved off the picture", 4, 2, {-10, 0}, {}, {{1, 0}, {2, 1}}},
        {"larger layer shows its centre", 2, 4, {0, 0}, {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBitmap a(c.lowerSize, c.lowerSize, base);
        StoredBitmap b(c.upperSize, c.upperSize, positionPixel);
        // The 1×1 construction size is not used, because the loop below reads the full lower size.
        Merge merge(1, 1);
        merge.appendInput(&a);
        merge.appendInput(&b);
        merge.blendOp.setValue(0);
        merge.alphaMode.setValue(5);
        merge.offset.setValue(c.offset);
        merge.execute();
        for (int32_t y = 0; y < c.lowerSize; ++y) {
            for (int32_t x = 0; x < c.lowerSize; ++x) {
                // Each pixel starts as base and is overwritten only where a listed column and row
                // meet.
                Pixel expected = base;
                for (auto [lowerColumn, upperColumn] : c.shownColumns) {
                    for (auto [lowerRow, upperRow] : c.shownRows) {
                        if (lowerColumn == x && lowerRow == y) expected = positionPixel(upperColumn, upperRow);
                    }
                }
                EXPECT_EQ(merge.bitmap().at(x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(MergeTest, FurtherLayersCombineWithTheResultSoFar) {
    StoredBitmap a(2, 2, Pixel{10, 0, 0, 255});
    StoredBitmap b(2, 2, Pixel{20, 0, 0, 255});
    StoredBitmap c(2, 2, Pixel{240, 0, 0, 255});
    FloatOperator notABitmap(1.0f);
    Merge merge(2, 2);
    // The order of appending is the order of the layers; the float operator sits between two
    // bitmaps to show that it is passed over without breaking the chain.
    for (Operator* input : std::initializer_list<Operator*>{&a, &b, &notABitmap, &c}) merge.appendInput(input);
    merge.blendOp.setValue(5);
    merge.alphaMode.setValue(5);
    merge.execute();
    // 10 + 20 + 240 wraps to 14; the float operator is no layer.
    EXPECT_EQ(merge.bitmap().at(1, 1), (Pixel{14, 0, 0, 255}));
}

TEST(MergeTest, OutOfRangeSelectionKeepsThePreviousOne) {
    StoredBitmap a(1, 1, Pixel{200, 100, 30, 255});
    StoredBitmap b(1, 1, Pixel{100, 150, 30, 255});
    Merge merge(1, 1);
    merge.appendInput(&a);
    merge.appendInput(&b);
    // Nothing selected before: operation 0 in mode 0, where even an opaque
    // layer loses a little to the >> 8.
    merge.blendOp.setValue(15);
    merge.alphaMode.setValue(-1);
    merge.execute();
    EXPECT_EQ(merge.bitmap().at(0, 0), (Pixel{99, 149, 29, 255}));

    merge.blendOp.setValue(1);
    merge.alphaMode.setValue(5);
    merge.execute();
    // 99 and 7 are rejected after 1 and 5 were accepted, so the result repeats the mode-5
    // multiply, 78, 58, 3, from BlendOperationsPerChannel.
    merge.blendOp.setValue(99);
    merge.alphaMode.setValue(7);
    merge.execute();
    EXPECT_EQ(merge.bitmap().at(0, 0), (Pixel{78, 58, 3, 255}));
}

}  // namespace
}  // namespace tarnwick
