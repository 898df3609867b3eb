// Tests of the filters: Blur kernels, edges, directions and gain against a
// straightforward convolution; AdjustLevel2D levels and curves; DetectEdges
// modes, clamps and wrapping, on small hand-computed bitmaps.
#include "bitmap/Blur.h"
#include "bitmap/ToneFilters.h"

#include "StoredBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tarnwick {

namespace {

// Expected pixel from every operator here that runs without an input: black with full alpha.
constexpr Pixel OPAQUE_BLACK{0, 0, 0, 255};

using PixelSource = test::StoredBitmap;
using test::randomPixels;

// Opaque grey pixels, one per value.
std::vector<Pixel> greys(std::initializer_list<int> values) {
    std::vector<Pixel> pixels;
    // Alpha is fixed at 255, so at gain 16 the blurred alpha of these rows stays 255 and the
    // expected lists only need to check the grey level.
    for (int v : values) pixels.push_back(Pixel{uint8_t(v), uint8_t(v), uint8_t(v), 255});
    return pixels;
}

// Red bytes of every pixel in storage order. edges() first checks that green and blue equal red,
// so red alone stands for the grey.
std::vector<int> reds(const Bitmap& bitmap) {
    std::vector<int> values;
    for (int32_t i = 0; i < bitmap.pixelCount(); ++i) values.push_back(bitmap.pixels()[i].r);
    return values;
}

using test::pixelsOf;

// ---- Blur -----------------------------------------------------------------------

struct BlurSettings {
    // Selects the weights: 0 is box, 1 is triangle and 2 is Gaussian. The cases show that any
    // other value blurs like a box.
    int32_t kernel = 0;
    // 0 blurs along rows, 1 along columns, and 2 does rows then columns. Other values leave the
    // previous pixels untouched.
    int32_t direction = 0;
    // Nonzero wraps each window round the line. 0 drops taps that fall outside and averages only
    // the remaining ones.
    int32_t wrap = 0;
    // Half-width of the window in pixels: radius r spans 2r + 1 taps. A negative value acts as 0,
    // and values above Blur::MAX_RADIUS act as the limit.
    int32_t radius = 0;
    // Output scale in sixteenths: 16 leaves the average unchanged, 32 doubles it with clamping at
    // 255, and a negative gain gives 0.
    int32_t gain = 16;
};

// Writes the five settings into the operator's parameters, so each case can be given as one brace
// list in the order kernel, direction, wrap, radius, gain.
void configure(Blur& blur, const BlurSettings& s) {
    blur.kernel.setValue(s.kernel);
    blur.direction.setValue(s.direction);
    blur.wrap.setValue(s.wrap);
    blur.radius.setValue(s.radius);
    blur.gain.setValue(s.gain);
}

// Runs one Blur over a stored bitmap and returns its pixels. The size check uses EXPECT, so a
// wrong size is reported but the pixels are still returned for comparison.
std::vector<Pixel> blurred(int32_t width, int32_t height, const std::vector<Pixel>& pixels, const BlurSettings& s) {
    PixelSource source(width, height, pixels);
    Blur blur;
    blur.appendInput(&source);
    configure(blur, s);
    blur.execute();
    EXPECT_EQ(blur.bitmap().size(), (BitmapSize{width, height}));
    return pixelsOf(blur.bitmap());
}

TEST(Blur, HandComputedWindows) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        std::vector<Pixel> input;
        BlurSettings settings;
        std::vector<Pixel> expected;
    };
    // Settings read {kernel, direction, wrap, radius, gain}. Results truncate rather than round:
    // with wrap and radius 1, the last of 10 20 30 40 averages (30 + 40 + 10) / 3 = 26.67 and
    // becomes 26. In the vertical case on a 4 x 1 row each column has one pixel, so each output is
    // that pixel alone.
    const Case cases[] = {
        {"radius 0 reproduces the input", 2, 2, {{1, 2, 3, 4}, {250, 0, 128, 255}, {9, 8, 7, 6}, {0, 0, 0, 0}},
         {0, 2, 0, 0, 16}, {{1, 2, 3, 4}, {250, 0, 128, 255}, {9, 8, 7, 6}, {0, 0, 0, 0}}},
        {"gain 32 doubles up to 255, alpha included", 2, 1, {{100, 200, 0, 127}, {1, 128, 127, 255}},
         {0, 0, 0, 0, 32}, {{200, 255, 0, 254}, {2, 255, 254, 255}}},
        // Without wrap the edge windows average only the pixels that exist.
        {"cut off at the edges", 4, 1, greys({10, 20, 30, 40}), {0, 0, 0, 1, 16}, greys({15, 20, 30, 35})},
        // With wrap the first pixel mixes in the last: 70 / 3 and 80 / 3.
        {"wrapped at the edges", 4, 1, greys({10, 20, 30, 40}), {0, 0, 1, 1, 16}, greys({23, 20, 30, 26})},
        {"vertical cut off", 1, 4, greys({10, 20, 30, 40}), {0, 1, 0, 1, 16}, greys({15, 20, 30, 35})},
        {"vertical does not blur rows", 4, 1, greys({10, 20, 30, 40}), {0, 1, 0, 1, 16},
         greys({10, 20, 30, 40})},
        // Weights 1 2 3 2 1 out of 9.
        {"triangle", 5, 1, greys({0, 0, 90, 0, 0}), {1, 0, 1, 2, 16}, greys({10, 20, 30, 20, 10})},
        // exp(-d^2 / 2) normalised: 255 x 0.3991, 0.2420, 0.0540, 0.0044.
        {"Gaussian", 7, 1, greys({0, 0, 0, 255, 0, 0, 0}), {2, 0, 1, 3, 16}, greys({1, 13, 61, 101, 61, 13, 1})},
        {"unknown kernels blur like a box", 4, 1, greys({10, 20, 30, 40}), {9, 0, 0, 1, 16},
         greys({15, 20, 30, 35})},
        {"a Gaussian of radius 0 is the identity", 4, 1, greys({10, 20, 30, 40}), {2, 0, 0, 0, 16},
         greys({10, 20, 30, 40})},
        {"negative radius is radius 0", 4, 1, greys({10, 20, 30, 40}), {0, 2, 1, -7, 16}, greys({10, 20, 30, 40})},
        {"negative gain gives 0, not a wrapped byte", 2, 1, greys({10, 20}), {0, 0, 0, 0, -16},
         {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blurred(c.width, c.height, c.input, c.settings), c.expected);
    }
}

// Blurring in both directions must equal a row pass fed into a column pass. The gain applies in
// each pass (20 here, so not unity), and bytes are truncated between the passes.
TEST(Blur, BothDirectionsEqualTheTwoPassesChained) {
    std::mt19937 random(21);
    std::vector<Pixel> pixels = randomPixels(random, 16 * 8);
    // Checked for both cut-off and wrapped edges, since the edge handling differs in each pass.
    for (int32_t wrap : {0, 1}) {
        SCOPED_TRACE(wrap);
        PixelSource source(16, 8, pixels);
        Blur both, rows, columns;
        both.appendInput(&source);
        rows.appendInput(&source);
        // columns reads the output of rows, forming a two-stage chain. Only columns is executed
        // below, so the comparison depends on execute bringing the rows pass up to date first.
        columns.appendInput(&rows);
        configure(both, {2, 2, wrap, 3, 20});
        configure(rows, {2, 0, wrap, 3, 20});
        configure(columns, {2, 1, wrap, 3, 20});
        both.execute();
        columns.execute();
        EXPECT_EQ(pixelsOf(both.bitmap()), pixelsOf(columns.bitmap()));
    }
}

// After a real row blur, direction 3 together with a new radius would change any genuine blur.
// Unchanged pixels therefore show that the pass is skipped, and isDirty being false shows that
// execute still counts as done.
TEST(Blur, OtherDirectionsKeepThePreviousPixels) {
    std::mt19937 random(22);
    PixelSource source(8, 4, randomPixels(random, 8 * 4));
    Blur blur;
    blur.appendInput(&source);
    configure(blur, {0, 0, 0, 2, 16});
    blur.execute();
    std::vector<Pixel> before = pixelsOf(blur.bitmap());
    blur.direction.setValue(3);
    blur.radius.setValue(1);
    blur.execute();
    EXPECT_FALSE(blur.isDirty());
    EXPECT_EQ(pixelsOf(blur.bitmap()), before);
}

TEST(Blur, WithoutInputIsOpaqueBlackAtTheDefaultSize) {
    // With no input the output takes defaultBitmapSize, whatever the constructor arguments.
    // Reading pixel (300, 200) relies on that default being at least 301 x 201.
    Blur blur(16, 16);
    blur.execute();
    ASSERT_EQ(blur.bitmap().size(), defaultBitmapSize);
    EXPECT_EQ(blur.bitmap().at(300, 200), OPAQUE_BLACK);
}

// A radius of 2^30 must give the same bytes as MAX_RADIUS for wrapped and cut-off triangle blurs
// in both directions.
TEST(Blur, RadiusBeyondTheLimitActsLikeTheLimit) {
    std::mt19937 random(23);
    std::vector<Pixel> pixels = randomPixels(random, 4 * 3);
    for (int32_t wrap : {0, 1}) {
        SCOPED_TRACE(wrap);
        EXPECT_EQ(blurred(4, 3, pixels, {1, 2, wrap, 1 << 30, 16}),
                  blurred(4, 3, pixels, {1, 2, wrap, Blur::MAX_RADIUS, 16}));
    }
}

// The straightforward convolution, one output pixel at a time.
std::vector<float> referenceWeights(int32_t kernel, int32_t radius) {
    // Builds 2r + 1 unnormalised weights. referencePass divides by the sum of the taps it actually
    // uses, so only the ratios matter.
    std::vector<float> weights;
    for (int32_t i = 0; i <= 2 * radius; ++i) {
        // Triangle: rises 1, 2, ... to r + 1 at the centre, then falls back to 1. For r = 2 this
        // is 1 2 3 2 1.
        if (kernel == 1) {
            weights.push_back(float(i < radius ? i + 1 : i == radius ? radius + 1 : 2 * radius - i + 1));
        } else if (kernel == 2 && radius > 0) {
            // The standard deviation is a third of the radius. For r = 3, s = 1 and the weight at
            // distance d is exp(-d^2 / 2) / sqrt(2 pi).
            float s = float(radius) / 3;
            float d = float((i - radius) * (i - radius));
            weights.push_back(std::exp(-d / (2 * s * s)) / (s * std::sqrt(2 * 3.1415f)));
        } else {
            // Box weights serve kernel 0, unknown kernels, and a Gaussian of radius 0, whose
            // single weight 1 makes the pass the identity at gain 16.
            weights.push_back(1);
        }
    }
    return weights;
}

// One one-dimensional pass. For each pixel it sums weighted channels over the window along a row
// (horizontal) or a column, divides by the weights actually used, and scales by gain / 16.
Bitmap referencePass(const Bitmap& source, bool horizontal, bool wrap, const std::vector<float>& weights,
                     int32_t gain) {
    int32_t width = source.width(), height = source.height();
    // weights has 2r + 1 entries, so halving with integer division recovers r.
    int32_t radius = int32_t(weights.size() / 2);
    Bitmap out(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            float sums[4] = {0, 0, 0, 0};
            float weightSum = 0;
            int32_t length = horizontal ? width : height;
            for (int32_t i = 0; i < int32_t(weights.size()); ++i) {
                // Position of tap i on the line, running from centre - r to centre + r.
                int32_t p = (horizontal ? x : y) - radius + i;
                if (wrap) {
                    // The double modulo maps negative positions into range: p = -1 on a line of 4
                    // gives 3, and p = -100 on a line of 7 gives 5. A window wider than the line
                    // therefore visits pixels repeatedly, and each visit counts.
                    p = (p % length + length) % length;
                } else if (p < 0 || p >= length) {
                    // Cut-off taps are skipped and their weights left out of weightSum, so an edge
                    // pixel averages only the pixels that exist. The centre tap is always in
                    // range, so weightSum is never zero.
                    continue;
                }
                Pixel s = horizontal ? source.at(p, y) : source.at(x, p);
                sums[0] += weights[size_t(i)] * s.r;
                sums[1] += weights[size_t(i)] * s.g;
                sums[2] += weights[size_t(i)] * s.b;
                sums[3] += weights[size_t(i)] * s.a;
                weightSum += weights[size_t(i)];
            }
            // Gain 16 gives a factor of 1 / weightSum. Gain 20 multiplies the average by 1.25.
            float factor = (1 / weightSum) * gain * 0.0625f;
            // Clamps at 255 before converting, then truncates: 1.25 x 210 = 262.5 becomes 255, and
            // 99.9 becomes 99.
            auto channel = [&](float sum) { return uint8_t(int32_t(std::min(sum * factor, 255.0f))); };
            out.at(x, y) = Pixel{channel(sums[0]), channel(sums[1]), channel(sums[2]), channel(sums[3])};
        }
    }
    return out;
}

// Uses random sizes 1 to 40 and radii up to 24, often wider than the line. Kernels run 0 to 3,
// where 3 is an unknown kernel, directions run 0 to 2, and wrap alternates by trial. The blur must
// match the reference byte for byte.
TEST(Blur, MatchesTheStraightforwardConvolutionOnRandomInputs) {
    std::mt19937 random(24);
    std::uniform_int_distribution<int32_t> size(1, 40), radius(0, 24), gain(1, 48), kernel(0, 3), pick(0, 2);
    for (int trial = 0; trial < 80; ++trial) {
        SCOPED_TRACE(trial);
        int32_t width = size(random), height = size(random);
        BlurSettings s{kernel(random), pick(random), trial % 2, radius(random), gain(random)};
        std::vector<Pixel> pixels = randomPixels(random, size_t(width * height));
        PixelSource source(width, height, pixels);
        std::vector<float> weights = referenceWeights(s.kernel, s.radius);
        // Direction 1 is a single column pass. Directions 0 and 2 start with a row pass.
        Bitmap expected = s.direction == 1 ? referencePass(source.bitmap(), false, s.wrap, weights, s.gain)
                                           : referencePass(source.bitmap(), true, s.wrap, weights, s.gain);
        // For both directions a column pass runs on the truncated row result, applying the gain a
        // second time.
        if (s.direction == 2) expected = referencePass(expected, false, s.wrap, weights, s.gain);
        // ASSERT stops at the first mismatching trial, and the message lists the settings needed
        // to reproduce it.
        ASSERT_EQ(blurred(width, height, pixels, s), pixelsOf(expected))
            << "kernel " << s.kernel << " direction " << s.direction << " wrap " << s.wrap << " radius " << s.radius
            << " gain " << s.gain << " size " << width << " x " << height;
    }
}

// The blur runs on window sums, not on the kernel, so wide windows (wider
// than the line, wrapped many times round it, cut off at both ends) must
// still give exactly the convolution's bytes.
TEST(Blur, WideWindowsMatchTheStraightforwardConvolution) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        BlurSettings settings;
    };
    // Settings read {kernel, direction, wrap, radius, gain}. A wrapped box of radius 100 on a
    // 7-pixel line has 201 taps, and 201 = 28 x 7 + 5. Every pixel is therefore counted 28 or 29
    // times, and the window sums must track those repeats exactly.
    const Case cases[] = {
        {"box wider than the line, cut off", 7, 5, {0, 2, 0, 100, 16}},
        {"box wrapped round the line many times", 7, 5, {0, 2, 1, 100, 16}},
        {"box at the radius limit, wrapped", 5, 3, {0, 2, 1, Blur::MAX_RADIUS, 16}},
        {"box at the radius limit, cut off", 5, 3, {0, 2, 0, Blur::MAX_RADIUS, 16}},
        {"box on a long row, gain 40", 300, 2, {0, 0, 0, 60, 40}},
        {"box down a long column, wrapped", 2, 300, {0, 1, 1, 60, 16}},
        {"triangle wider than the line, cut off", 9, 4, {1, 2, 0, 40, 16}},
        {"triangle wrapped round the line many times", 9, 4, {1, 2, 1, 40, 16}},
        {"triangle on a long row, wrapped", 300, 2, {1, 0, 1, 200, 20}},
        {"triangle down a long column, cut off", 2, 300, {1, 1, 0, 200, 16}},
        {"unknown kernel is a box", 6, 6, {7, 2, 1, 50, 16}},
        {"Gaussian at the largest exact radius", 70, 3, {2, 0, 0, Blur::EXACT_GAUSSIAN_RADIUS, 16}},
    };
    std::mt19937 random(31);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh random pixels per case, all drawn from one seeded generator so runs repeat.
        std::vector<Pixel> pixels = randomPixels(random, size_t(c.width * c.height));
        PixelSource source(c.width, c.height, pixels);
        std::vector<float> weights = referenceWeights(c.settings.kernel, c.settings.radius);
        const BlurSettings& s = c.settings;
        // Same reference construction as the random test: a column pass for direction 1, otherwise
        // a row pass, followed by a column pass for direction 2.
        Bitmap expected = s.direction == 1 ? referencePass(source.bitmap(), false, s.wrap, weights, s.gain)
                                           : referencePass(source.bitmap(), true, s.wrap, weights, s.gain);
        if (s.direction == 2) expected = referencePass(expected, false, s.wrap, weights, s.gain);
        EXPECT_EQ(blurred(c.width, c.height, pixels, s), pixelsOf(expected));
    }
}

// Beyond the exact radius a Gaussian is three box blurs of the same spread:
// close to the kernel on a hard edge and on noise, and still tiling when
// wrapped.
TEST(Blur, WideGaussiansStayCloseToTheKernel) {
    // Unlike the other blur tests, this one allows a difference of up to 3 in any channel. Above
    // EXACT_GAUSSIAN_RADIUS the result only approximates the kernel.
    std::mt19937 random(32);
    struct Case {
        const char* name;
        std::vector<Pixel> pixels;
        int32_t wrap;
    };
    std::vector<Pixel> edge;
    // A 400-pixel row, opaque black for the first 200 pixels and an opaque colour after. The blur
    // sees one sharp step, plus a second one at the seam when wrapped.
    for (int32_t x = 0; x < 400; ++x) edge.push_back(x < 200 ? Pixel{0, 0, 0, 255} : Pixel{255, 128, 40, 255});
    const Case cases[] = {
        {"hard edge, cut off", edge, 0},
        {"hard edge, wrapped", edge, 1},
        {"noise, cut off", randomPixels(random, 400), 0},
        {"noise, wrapped", randomPixels(random, 400), 1},
    };
    for (const Case& c : cases) {
        // Radii just past the exact limit and well beyond it, up to 150 on a 400-pixel row.
        for (int32_t radius : {Blur::EXACT_GAUSSIAN_RADIUS + 1, 90, 150}) {
            SCOPED_TRACE(std::string(c.name) + ", radius " + std::to_string(radius));
            BlurSettings s{2, 0, c.wrap, radius, 16};
            PixelSource source(400, 1, c.pixels);
            // The reference uses the true Gaussian weights at every radius, so the comparison
            // measures how far the approximation drifts.
            Bitmap expected = referencePass(source.bitmap(), true, s.wrap, referenceWeights(2, radius), 16);
            std::vector<Pixel> actual = blurred(400, 1, c.pixels, s);
            // Largest absolute channel difference over the row, alpha included.
            int worst = 0;
            for (int32_t x = 0; x < 400; ++x) {
                const Pixel& e = expected.at(x, 0);
                const Pixel& a = actual[size_t(x)];
                worst = std::max({worst, std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b),
                                  std::abs(e.a - a.a)});
            }
            EXPECT_LE(worst, 3);
        }
    }
}

// ---- AdjustLevel2D ------------------------------------------------------------------

struct Levels {
    // inLow and inHigh bound the input range. Equal values make a threshold, and inLow > inHigh
    // inverts the range.
    int inLow;
    int inHigh;
    // Same byte as the curve table's curve: 128 is linear, 0 sends every input to outHigh, and 64
    // brightens.
    int curve;
    // Output range. outLow > outHigh inverts the result, as the inverted output case shows.
    int outLow;
    int outHigh;
};

// Maps every byte value through AdjustLevel2D with the same levels in all
// four channels, from a 256 x 1 input of (v, v, v, v).
std::vector<int> levelled(const Levels& l) {
    // Ramp where pixel v holds v in all four channels, so output index v is the mapping of input
    // v.
    std::vector<Pixel> ramp;
    for (int v = 0; v < 256; ++v) ramp.push_back(Pixel{uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)});
    PixelSource source(256, 1, ramp);
    AdjustLevel2D adjust;
    adjust.appendInput(&source);
    auto all = [](int v) { return Color{uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)}; };
    adjust.inLow.setValue(all(l.inLow));
    adjust.inHigh.setValue(all(l.inHigh));
    adjust.curve.setValue(all(l.curve));
    adjust.outLow.setValue(all(l.outLow));
    adjust.outHigh.setValue(all(l.outHigh));
    adjust.execute();
    std::vector<int> out;
    for (Pixel p : pixelsOf(adjust.bitmap())) {
        // All four channels must agree, alpha included, since every channel was given the same
        // levels.
        EXPECT_TRUE(p.g == p.r && p.b == p.r && p.a == p.r) << "channels differ";
        out.push_back(p.r);
    }
    return out;
}

TEST(AdjustLevel2D, MapsLevelsThroughTheCurve) {
    struct Case {
        const char* name;
        Levels levels;
        std::vector<std::pair<int, int>> inputToOutput;
    };
    // Worked points: narrow output maps 128 to 100 + 100 x 128 / 256 = 150. Inverted input maps
    // 150 to (150 - 200) x 256 / -100 = 128, which becomes 127 after the final x 255 / 256.
    // Inverted output maps 255 to 255 - 254 = 1.
    const Case cases[] = {
        // (v x 256 / 255) clamped to 255, then x 255 / 256: one less.
        {"full ranges lose one", {0, 255, 128, 0, 255}, {{0, 0}, {1, 0}, {2, 1}, {128, 127}, {254, 253}, {255, 254}}},
        {"equal in levels are a threshold", {100, 100, 128, 0, 255}, {{0, 0}, {100, 0}, {101, 254}, {255, 254}}},
        {"inverted output", {0, 255, 128, 255, 0}, {{0, 255}, {128, 128}, {255, 1}}},
        // d = -100: t = (v - 200) x 256 / -100.
        {"inverted input", {200, 100, 128, 0, 255}, {{0, 254}, {150, 127}, {200, 0}, {250, 0}}},
        {"narrow output", {0, 255, 128, 100, 200}, {{0, 100}, {128, 150}, {255, 199}}},
        {"curve 0 is outHigh everywhere", {0, 255, 0, 10, 90}, {{0, 90}, {77, 90}, {255, 90}}},
        // Exponent 0.5: sqrt(64 / 256) x 256 = 128, so 64 maps to 127.
        {"curve 64 brightens", {0, 255, 64, 0, 255}, {{0, 0}, {64, 127}, {255, 254}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> out = levelled(c.levels);
        // Only the listed inputs are checked, though out holds all 256 mapped values.
        for (auto [in, expected] : c.inputToOutput) EXPECT_EQ(out[size_t(in)], expected) << "input " << in;
    }
}

TEST(AdjustLevel2D, FullRangesLoseOneForEveryValueButZero) {
    std::vector<int> out = levelled({0, 255, 128, 0, 255});
    // Every value v > 0 comes out as v - 1 and 0 stays 0, extending the single-point trace of the
    // full-range case to the whole ramp.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(out[size_t(v)], std::max(v - 1, 0)) << v;
}

TEST(AdjustLevel2D, ChannelsUseTheirOwnLevels) {
    PixelSource source(1, 1, {Pixel{200, 200, 200, 200}});
    AdjustLevel2D adjust;
    adjust.appendInput(&source);
    // Green's inLow equals its inHigh, making a threshold at 100, so 200 maps to the top. Blue has
    // curve 0, which gives its outHigh of 40 whatever the input. Alpha is squeezed into 50 to 60.
    adjust.inLow.setValue({0, 100, 0, 0});
    adjust.inHigh.setValue({255, 100, 255, 255});
    adjust.curve.setValue({128, 128, 0, 128});
    adjust.outLow.setValue({0, 0, 0, 50});
    adjust.outHigh.setValue({255, 255, 40, 60});
    adjust.execute();
    // 200 -> 199; threshold -> 254; curve 0 -> 40; 50 + 10 x 200 / 256 = 57.
    EXPECT_EQ(adjust.bitmap().at(0, 0), (Pixel{199, 254, 40, 57}));
}

TEST(AdjustLevel2D, WithoutInputIsOpaqueBlack) {
    AdjustLevel2D adjust;
    // With no input, execute still yields an opaque black bitmap of defaultBitmapSize.
    adjust.execute();
    ASSERT_EQ(adjust.bitmap().size(), defaultBitmapSize);
    EXPECT_EQ(adjust.bitmap().at(0, 0), OPAQUE_BLACK);
}

// ---- DetectEdges ----------------------------------------------------------------------

std::vector<int> edges(int32_t width, int32_t height, std::initializer_list<int> redValues, int32_t strength,
                       int32_t mode) {
    std::vector<Pixel> pixels;
    // Only red is read: the other channels carry noise that must not matter.
    for (int v : redValues) pixels.push_back(Pixel{uint8_t(v), uint8_t(255 - v), 77, 0});
    PixelSource source(width, height, pixels);
    DetectEdges detect;
    detect.appendInput(&source);
    // strength scales the differences, and edgeMode picks how they combine.
    detect.strength.setValue(strength);
    detect.edgeMode.setValue(mode);
    detect.execute();
    for (Pixel p : pixelsOf(detect.bitmap())) {
        EXPECT_TRUE(p.g == p.r && p.b == p.r && p.a == 255) << "not an opaque grey";
    }
    return reds(detect.bitmap());
}

// Conventions traced from the cases: dh is the left neighbour's red minus the right's, and dv is
// the pixel above minus the one below. Both wrap round the image, so in the column (0, 77, 128, 0)
// row 0's upper neighbour is row 3. When the other difference is 0, mode 0 gives 128 + strength x
// 0.02 x the difference, truncated. Mode 1 takes the absolute value. Mode 2 squares, so it grows
// far faster and saturates at strength 100.
TEST(DetectEdges, ModesClampsAndWrapping) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        std::initializer_list<int> red;
        int32_t strength;
        int32_t mode;
        std::vector<int> expected;
    };
    // In the 1 x 4 column (0, 77, 128, 0) dh is 0 and dv is -77, -128, 77, 128.
    const Case cases[] = {
        {"flat emboss is mid grey", 2, 2, {90, 90, 90, 90}, 80, 0, {128, 128, 128, 128}},
        // 50 x -128 x 0.02 rounds to exactly -128 in float.
        {"emboss of exactly -128 is 0", 1, 4, {0, 77, 128, 0}, 50, 0, {51, 0, 205, 255}},
        {"emboss below -128 is 1", 1, 4, {0, 77, 128, 0}, 51, 0, {49, 1, 206, 255}},
        {"emboss above 127 is 255", 1, 4, {128, 77, 0, 0}, 51, 0, {49, 255, 206, 1}},
        {"absolute sum", 1, 4, {0, 77, 128, 0}, 10, 1, {15, 25, 15, 25}},
        {"squared magnitude", 1, 4, {0, 77, 128, 0}, 1, 2, {5, 16, 5, 16}},
        {"squared magnitude saturates", 1, 4, {0, 77, 128, 0}, 100, 2, {255, 255, 255, 255}},
        {"negative strength wraps modulo 256", 1, 4, {0, 77, 128, 0}, -1, 1, {255, 254, 255, 254}},
        // Column 0 reads column 3 as its left neighbour.
        {"neighbours wrap around", 4, 1, {0, 0, 0, 200}, 10, 0, {168, 128, 88, 128}},
        // The last column's right neighbour is the first, also when the
        // width is not a power of two.
        {"wrap modulo any width", 3, 1, {0, 100, 50}, 10, 0, {118, 118, 148}},
    };
    // Traces: in the 4 x 1 row, column 0 has left neighbour 200 (column 3) and right 0, giving 128
    // + 10 x 0.02 x 200 = 168. Column 2 gets 128 - 40 = 88. In the 3 x 1 row, column 2's right
    // neighbour is column 0, giving 128 + 0.2 x 100 = 148. With strength -1, -1 x 77 x 0.02 =
    // -1.54 truncates to -1 and is stored as 255, and -2.56 becomes 254.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edges(c.width, c.height, c.red, c.strength, c.mode), c.expected);
    }
}

TEST(DetectEdges, WithoutInputIsOpaqueBlack) {
    DetectEdges detect;
    // With no input, execute still yields an opaque black bitmap of defaultBitmapSize.
    detect.execute();
    ASSERT_EQ(detect.bitmap().size(), defaultBitmapSize);
    EXPECT_EQ(detect.bitmap().at(0, 0), OPAQUE_BLACK);
}

}  // namespace
}  // namespace tarnwick
