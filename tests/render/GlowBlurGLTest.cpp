#include "render/GlowBlur.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tarnwick {
namespace {

class GlowBlurGLTest : public test::RenderGL<64, 64> {};

constexpr Pixel OPAQUE_BLACK{0, 0, 0, 255};
constexpr Pixel OPAQUE_WHITE{255, 255, 255, 255};

// The weight of the tap `taps` steps from the centre, of the 19 summing to 1.
double tapWeight(int32_t taps) {
    constexpr double SIDE[] = {1.0, 0.93, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
    taps = std::abs(taps);
    return taps < 10 ? SIDE[taps] / 10.06 : 0.0;
}

// What one pass stores in an 8-bit texture.
int32_t storedPass(double value) { return int32_t(std::lround(std::clamp(value, 0.0, 255.0))); }

// A vertically uniform picture keeps its rows through the vertical pass,
// which only scales by the glow factor: so a column blurred by both passes
// reads (value x weight x glow, stored) x glow, stored.
int32_t blurredColumn(int32_t value, int32_t taps, float glow) {
    return storedPass(storedPass(value * tapWeight(taps) * glow) * glow);
}

struct BlurredColumn {
    BlurredColumn(int32_t width, int32_t height, int32_t column, float glow, int32_t resolution)
        : picture(width, height, [column](int32_t x, int32_t) { return x == column ? OPAQUE_WHITE : OPAQUE_BLACK; }) {
        blur.glowFactor.setValue(glow);
        blur.sampleResolution.setValue(resolution);
        blur.appendInput(&picture.texture);
        output = test::drawEffect(blur);
    }
    test::BitmapPicture picture;
    fxPS2Blur blur;
    test::Picture output;
};

TEST_F(GlowBlurGLTest, SpreadsABrightColumnNineTexelsEachSideScaledByTheGlowPerPass) {
    struct Case {
        const char* name;
        float glow;
        int32_t total;
    };
    const Case cases[] = {{"glow 1 keeps the brightness", 1, 255}, {"glow 2 doubles it per pass", 2, 4 * 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlurredColumn blurred(64, 32, 32, c.glow, 64);
        ASSERT_EQ(blurred.output.width, 64);
        int32_t total = 0;
        for (int32_t x = 20; x < 45; ++x) {
            SCOPED_TRACE(x);
            const test::Rgba p = blurred.output.at(x, 16);
            const int32_t expected = blurredColumn(255, x - 32, c.glow);
            EXPECT_NEAR(p.r, expected, 1);
            EXPECT_EQ(p.g, p.r);
            EXPECT_EQ(p.a, std::min(255, int32_t(255 * c.glow * c.glow)));
            EXPECT_EQ(p.r > 0, std::abs(x - 32) <= 9);
            total += p.r;
        }
        // Each of the 19 taps rounds by up to half a step.
        EXPECT_NEAR(total, c.total, 10 * c.glow * c.glow);
    }
}

// Up to the corners: taps beyond the edge repeat the edge.
TEST_F(GlowBlurGLTest, AUniformPictureIsScaledByTheGlowSquaredUpToWhite) {
    struct Case {
        const char* name;
        uint8_t value;
        float glow;
        int32_t expected;
    };
    const Case cases[] = {
        {"glow 1 reproduces it", 100, 1, 100},
        {"glow 2 makes it four times as bright", 20, 2, 80},
        {"limited by 8 bits", 100, 2, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BitmapPicture picture(64, 32, Pixel{c.value, c.value, c.value, 255});
        fxPS2Blur blur;
        blur.glowFactor.setValue(c.glow);
        blur.sampleResolution.setValue(64);
        blur.appendInput(&picture.texture);
        test::Picture output = test::drawEffect(blur);
        ASSERT_EQ(output.width, 64);
        for (auto [x, y] : {std::pair{32, 16}, std::pair{0, 0}, std::pair{63, 31}}) {
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
            test::expectColor(output.at(x, y), {c.expected, c.expected, c.expected, 255});
        }
    }
}

// A step of two texels: only even offsets meet the column, the last at 18.
TEST_F(GlowBlurGLTest, ASampleResolutionOfHalfTheWidthReachesEighteenPixels) {
    BlurredColumn blurred(512, 16, 256, 1, 256);
    ASSERT_EQ(blurred.output.width, 512);
    for (int32_t offset = -21; offset <= 21; ++offset) {
        SCOPED_TRACE(offset);
        const int32_t expected = offset % 2 == 0 ? blurredColumn(255, offset / 2, 1) : 0;
        EXPECT_NEAR(blurred.output.at(256 + offset, 8).r, expected, 1);
    }
    EXPECT_GT(blurred.output.at(256 + 18, 8).r, 0);
    EXPECT_GT(blurred.output.at(256 - 18, 8).r, 0);
}

TEST_F(GlowBlurGLTest, GivesItsIntermediateBackAndLeavesTheInputClampingToItsEdge) {
    test::BitmapPicture picture(40, 24, OPAQUE_WHITE);
    fxPS2Blur first;
    fxPS2Blur second;
    first.appendInput(&picture.texture);
    second.appendInput(&picture.texture);
    first.execute();
    const size_t pooled = renderContext().pool.textures().size();
    second.execute();
    first.execute();

    // Two outputs, one intermediate shared in turn, which is free again.
    int32_t ofThisSize = 0;
    int32_t held = 0;
    for (const auto& texture : renderContext().pool.textures()) {
        if (texture->size() != TextureSize{40, 24}) continue;
        ++ofThisSize;
        held += texture->isLeased();
    }
    EXPECT_EQ(ofThisSize, 3);
    EXPECT_EQ(held, 2);
    EXPECT_EQ(renderContext().pool.textures().size(), pooled + 1);

    GLint wrap[2] = {};
    glBindTexture(GL_TEXTURE_2D, picture.texture.colorTexture());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(wrap[0], GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrap[1], GL_CLAMP_TO_EDGE);
}

}  // namespace
}  // namespace tarnwick
