// Tests of a project's bitmap budget as the operators meet it: scratch
// buffers count like bitmaps, and the work of computing pixels is bounded,
// octaves, passes, layers and glyphs included; over either the bitmap stays empty, said once.
#include "bitmap/Blur.h"
#include "bitmap/Generators.h"
#include "bitmap/GeometricFilters.h"
#include "bitmap/Merge.h"
#include "bitmap/PerlinNoise.h"
#include "bitmap/Text.h"

#include "base/StderrCapture.h"
#include "StoredBitmap.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

// Every input is 64 x 64, so work and byte limits are written as multiples of 4096 pixels.
constexpr int64_t PIXELS = 64 * 64;

// Makes a single-input filter with default settings for the cases that need no parameters.
template <typename Filter>
std::function<std::unique_ptr<BitmapOperator>(BitmapOperator&)> oneInput() {
    return [](BitmapOperator& input) {
        auto op = std::make_unique<Filter>();
        op->appendInput(&input);
        return std::unique_ptr<BitmapOperator>(std::move(op));
    };
}

TEST(BitmapBudget, WorkCountsOctavesTilingAndPasses) {
    struct Case {
        const char* name;
        int64_t workLimit;
        std::function<std::unique_ptr<BitmapOperator>(BitmapOperator& input)> make;
        bool fits;
    };
    // Per the cases, an octave costs 1 per pixel and a tiling octave 4: 2 tiling octaves fit in 8,
    // and 3 need 12.
    auto noise = [](int32_t octaves, int32_t seamless) {
        return [=](BitmapOperator& input) {
            auto op = std::make_unique<PerlinNoise>();
            op->octaves.setValue(octaves);
            op->seamless.setValue(seamless);
            op->appendInput(&input);
            return std::unique_ptr<BitmapOperator>(std::move(op));
        };
    };
    auto blur = [](int32_t direction) {
        return [=](BitmapOperator& input) {
            auto op = std::make_unique<Blur>();
            // Kernel 0 is the box blur the cases name. One direction fits in 2 per pixel and both
            // directions do not.
            op->kernel.setValue(0);
            op->direction.setValue(direction);
            op->appendInput(&input);
            return std::unique_ptr<BitmapOperator>(std::move(op));
        };
    };
    auto merge = [](int32_t layers) {
        return [=](BitmapOperator& input) {
            auto op = std::make_unique<Merge>();
            // The same bitmap is appended as every input. 3 inputs fit in 3 per pixel and 4 do
            // not.
            for (int32_t i = 0; i < layers; ++i) op->appendInput(&input);
            return std::unique_ptr<BitmapOperator>(std::move(op));
        };
    };
    auto displace = [](BitmapOperator& input) {
        auto op = std::make_unique<Displace>();
        op->appendInput(&input);
        // Displace takes two inputs, and one bitmap serves as both.
        op->appendInput(&input);
        return std::unique_ptr<BitmapOperator>(std::move(op));
    };
    auto text = [](size_t characters) {
        return [=](BitmapOperator& input) {
            auto op = std::make_unique<Text>();
            op->size.setValue(16);
            // The cost grows with the glyph count, so 100000 copies of a wide letter overflow even
            // 64 per pixel.
            op->text = std::string(characters, 'W');
            op->appendInput(&input);
            return std::unique_ptr<BitmapOperator>(std::move(op));
        };
    };
    // Each limit sits at a threshold: fitting cases get exactly their cost, and refused ones
    // exceed it by at least one unit or get a limit one below a single pass.
    const Case cases[] = {
        {"8 octaves in 8 per pixel", 8 * PIXELS, noise(8, 0), true},
        {"9 octaves in 8 per pixel", 8 * PIXELS, noise(9, 0), false},
        {"2 tiling octaves are 8 per pixel", 8 * PIXELS, noise(2, 1), true},
        {"3 tiling octaves are 12 per pixel", 8 * PIXELS, noise(3, 1), false},
        {"no octaves still visit each pixel", PIXELS - 1, noise(0, 0), false},
        {"one box pass", 2 * PIXELS, blur(Blur::HORIZONTAL), true},
        {"two box passes", 2 * PIXELS, blur(Blur::BOTH), false},
        {"two layers merged are 3 per pixel", 3 * PIXELS, merge(3), true},
        {"three layers merged are 4 per pixel", 3 * PIXELS, merge(4), false},
        {"a transform visits each pixel", PIXELS, oneInput<Transform2D>(), true},
        {"a displacement visits each pixel", PIXELS - 1, displace, false},
        {"polar coordinates visit each pixel", PIXELS - 1, oneInput<PolarCoords>(), false},
        {"a short text", 3 * PIXELS, text(2), true},
        {"a long text costs by its glyphs", 64 * PIXELS, text(100000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1 << 20 bytes is far more than 16384 for a 64 x 64 bitmap plus any scratch, so only the
        // work limit can refuse here.
        BitmapBudget budget(int64_t(1) << 20);
        budget.work.setLimit(c.workLimit);
        test::StoredBitmap input(64, 64, Pixel{10, 20, 30, 255});
        std::unique_ptr<BitmapOperator> op = c.make(input);
        op->useBudget(&budget);
        StderrCapture standardError;
        op->execute();
        std::string told = standardError.finish();
        EXPECT_EQ(op->bitmap().size(), c.fits ? (BitmapSize{64, 64}) : (BitmapSize{0, 0}));
        // The message must appear exactly when the operator is refused.
        EXPECT_EQ(told.find("pixel operations") != std::string::npos, !c.fits) << told;
    }
}

TEST(BitmapBudget, WorkOverTheBudgetIsSaidOnce) {
    BitmapBudget budget(int64_t(1) << 20);
    // Two Rects share one budget and each exceeds the limit. The message must still appear only
    // once.
    budget.work.setLimit(PIXELS);
    Rect first, second;
    first.useBudget(&budget);
    second.useBudget(&budget);
    StderrCapture standardError;
    first.execute();
    second.execute();
    std::string told = standardError.finish();
    EXPECT_EQ(first.bitmap().size(), (BitmapSize{0, 0}));
    // find and rfind agree only when the phrase occurs at most once.
    EXPECT_EQ(told.find("pixel operations"), told.rfind("pixel operations"));
    // The message names 512 x 512, the size the Rect computes at, which is far above the
    // 4096-operation limit.
    EXPECT_NE(told.find("512 x 512"), std::string::npos) << told;
}

// A blur in both directions keeps an intermediate bitmap, and an exact
// vertical Gaussian a float copy of its source (16 bytes a pixel): a budget
// that holds the bitmaps alone does not hold those.
TEST(BitmapBudget, ScratchBuffersCountLikeBitmaps) {
    struct Case {
        const char* name;
        int32_t kernel;
        int32_t direction;
        // The bytes needed beyond the blur's own 4-byte-per-pixel bitmap. Gaussian in both
        // directions is 4 * 4096 for the intermediate plus 16 * 4096 for the float copy, 20 * 4096
        // in all.
        int64_t scratchBytes;
    };
    const Case cases[] = {
        {"box, one pass, no scratch", 0, Blur::VERTICAL, 0},
        {"box, both passes, the intermediate bitmap", 0, Blur::BOTH, 4 * PIXELS},
        {"Gaussian, vertical, the float copy", 2, Blur::VERTICAL, 16 * PIXELS},
        {"Gaussian, both passes, both", 2, Blur::BOTH, 20 * PIXELS},
    };
    for (const Case& c : cases) {
        for (bool room : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (room ? ", room for it" : ", no room"));
            // The input's bitmap is not charged; the blur's is.
            int64_t limit = 4 * PIXELS + c.scratchBytes - (room ? 0 : 1);
            BitmapBudget budget(limit);
            test::StoredBitmap input(64, 64, Pixel{10, 20, 30, 255});
            Blur blur;
            blur.kernel.setValue(c.kernel);
            blur.direction.setValue(c.direction);
            blur.radius.setValue(3);
            blur.appendInput(&input);
            blur.useBudget(&budget);
            blur.execute();
            EXPECT_EQ(blur.bitmap().size(), room ? (BitmapSize{64, 64}) : (BitmapSize{0, 0}));
            EXPECT_EQ(budget.firstRefused() == nullptr, room);
            if (!room) {
                // The refused allocation belongs to the blur, whether its output or a scratch
                // buffer.
                EXPECT_TRUE(blur.holds(budget.firstRefused()));
            }
        }
    }
}

TEST(BitmapBudget, NoiseSamplesCountLikeBitmaps) {
    // Noise needs two 64 x 64 bitmaps at 4 bytes a pixel, 32768 bytes, so one byte less is
    // refused.
    BitmapBudget budget(2 * 4 * PIXELS - 1);
    test::StoredBitmap input(64, 64, Pixel{});
    PerlinNoise noise;
    noise.appendInput(&input);
    noise.useBudget(&budget);
    noise.execute();
    EXPECT_EQ(noise.bitmap().size(), (BitmapSize{0, 0}));
    budget.setLimit(2 * 4 * PIXELS);
    // Raising the limit alone does not recompute; invalidate makes the next execute run again.
    noise.invalidate();
    noise.execute();
    EXPECT_EQ(noise.bitmap().size(), (BitmapSize{64, 64}));
    // Both amounts stay charged after execution, exactly filling the new limit.
    EXPECT_EQ(budget.held(), 2 * 4 * PIXELS);
}

}  // namespace
}  // namespace tarnwick
