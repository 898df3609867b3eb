/*
 * Tests of PostEffect subclasses drawn through test::drawEffect, with the output read back as a
 * picture. Colour results are checked against a reference computed in double precision and rounded
 * by stored(), as an 8-bit target would round them. Other tests check that the output follows its
 * input's size and returns the old texture to the pool. They also check that every unusable input
 * or setting leaves no texture and an empty size. A shader that fails to compile must be reported
 * once, after which the effect outputs nothing.
 */
#include "render/PostEffect.h"

#include "RenderTestSupport.h"
#include "render/DepthOfField.h"
#include "render/GlowBlur.h"
#include "render/Layer2D.h"
#include "render/RenderTarget.h"
#include "platform/gl/ShaderProgram.h"
#include "render/SinglePassEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace tarnwick {
namespace {

using test::Rgba;

class PostEffectGLTest : public test::RenderGL<64, 64> {};

// Four distinct colours in a 2 x 2 picture, one channel value per corner.
Pixel mixerPixel(int32_t x, int32_t y) {
    // The four corners get v values of 40, 90, 140 and 190. For example, (1, 1) gives {190, 65,
    // 95, 220}, and alpha is 200 in column 0 and 220 in column 1.
    const uint8_t v = uint8_t(40 + 50 * x + 100 * y);
    return {v, uint8_t(255 - v), uint8_t(v / 2), uint8_t(200 + 20 * x)};
}

// What an 8-bit target stores for a shader result.
int32_t stored(double value) { return int32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

// Each output channel is the dot product of its mul row with the input RGBA, plus the matching add
// component. The grey case therefore gets its alpha of 1 from add.w alone.
TEST_F(PostEffectGLTest, ChannelMixerAppliesItsColorMatrixAndOffset) {
    struct Case {
        const char* name;
        Vec4 mulR, mulG, mulB, mulA, add;
    };
    const Case cases[] = {
        {"identity", {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"red and blue swapped", {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"grey, opaque", {0.3f, 0.59f, 0.11f, 0}, {0.3f, 0.59f, 0.11f, 0}, {0.3f, 0.59f, 0.11f, 0}, {0, 0, 0, 0},
         {0, 0, 0, 1}},
        {"offset only", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BitmapPicture input(2, 2, mixerPixel);
        ChannelMixer mixer;
        mixer.mulR.setValue(c.mulR);
        mixer.mulG.setValue(c.mulG);
        mixer.mulB.setValue(c.mulB);
        mixer.mulA.setValue(c.mulA);
        mixer.add.setValue(c.add);
        mixer.appendInput(&input.texture);
        test::Picture output = test::drawEffect(mixer);
        ASSERT_EQ(output.width, 2);
        ASSERT_EQ(output.height, 2);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 2; ++x) {
                const Pixel p = mixerPixel(x, y);
                const double col[4] = {p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
                auto channel = [&](Vec4 row, float add) {
                    // Computed in double from the same input bytes, so only the shader's own
                    // precision and the final rounding can differ from it.
                    return stored(col[0] * row.x + col[1] * row.y + col[2] * row.z + col[3] * row.w + add);
                };
                test::expectColor(output.at(x, y), {channel(c.mulR, c.add.x), channel(c.mulG, c.add.y),
                                                    channel(c.mulB, c.add.z), channel(c.mulA, c.add.w)});
            }
        }
    }
}

// Each channel becomes input times factor plus offset, clamped. For example, with factor 10 and
// offset -5, v 40 gives about 1.57 - 5, which stores as 0.
TEST_F(PostEffectGLTest, ContrastScalesAndOffsetsEachChannel) {
    struct Case {
        const char* name;
        Vec4 factor, offset;
    };
    const Case cases[] = {
        {"fixed point: unchanged", {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"double contrast about the middle", {2, 2, 2, 1}, {-0.5f, -0.5f, -0.5f, 0}},
        {"extreme: a threshold at 0.5, clamped", {10, 10, 10, 1}, {-5, -5, -5, 0}},
        {"flat", {0, 0, 0, 0}, {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BitmapPicture input(2, 2, mixerPixel);
        fxContrast contrast;
        contrast.factor.setValue(c.factor);
        contrast.offset.setValue(c.offset);
        contrast.appendInput(&input.texture);
        test::Picture output = test::drawEffect(contrast);
        ASSERT_EQ(output.width, 2);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 2; ++x) {
                const Pixel p = mixerPixel(x, y);
                test::expectColor(output.at(x, y),
                                  {stored(p.r / 255.0 * c.factor.x + c.offset.x),
                                   stored(p.g / 255.0 * c.factor.y + c.offset.y),
                                   stored(p.b / 255.0 * c.factor.z + c.offset.z),
                                   stored(p.a / 255.0 * c.factor.w + c.offset.w)});
            }
        }
    }
}

// Each output texel centre lies where four input texels meet, so linear
// filtering averages one 2 x 2 block: half black, half white.
TEST_F(PostEffectGLTest, ResizeHalvesACheckerboardToGrey) {
    test::BitmapPicture checkerboard(
        8, 8, [](int32_t x, int32_t y) { return (x + y) % 2 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255}; },
        GL_LINEAR);
    fxResize resize;
    resize.width.setValue(4);
    resize.height.setValue(4);
    resize.appendInput(&checkerboard.texture);
    test::Picture output = test::drawEffect(resize);
    ASSERT_EQ(output.width, 4);
    ASSERT_EQ(output.height, 4);
    // The size comes from the width and height settings, not from the 8 x 8 input.
    EXPECT_EQ(resize.outputSize(), (TextureSize{4, 4}));
    for (int32_t y = 0; y < 4; ++y) {
        // An average of 0.5 stores as 128.
        for (int32_t x = 0; x < 4; ++x) test::expectColor(output.at(x, y), {128, 128, 128, 255});
    }
}

TEST_F(PostEffectGLTest, FollowsItsInputsSizeAndGivesTheOldTextureBack) {
    test::BitmapPicture small(4, 4, test::RED);
    test::BitmapPicture large(8, 4, test::BLUE);
    ChannelMixer mixer;
    mixer.appendInput(&small.texture);
    // Executing twice at the same size must reuse the texture rather than lease a new one.
    mixer.execute();
    RenderTexture* first = mixer.renderTexture();
    ASSERT_NE(first, nullptr);
    mixer.execute();
    EXPECT_EQ(mixer.renderTexture(), first) << "kept while the size stays";

    // Swapping the input to an 8 x 4 picture changes the size, so the next draw must take a new
    // texture.
    mixer.inputs[0] = &large.texture;
    test::Picture output = test::drawEffect(mixer);
    EXPECT_EQ(output.width, 8);
    // With default settings the mixer passes the blue input through.
    test::expectColor(output.at(5, 2), {0, 0, 255, 255});
    // The first texture must be back in the pool, no longer leased by the mixer.
    EXPECT_FALSE(first->isLeased());
    EXPECT_EQ(mixer.outputSize(), (TextureSize{8, 4}));
}

// The cases where an effect has nothing to show: it holds no texture and has
// no size, so a layer over it draws nothing, even after it has drawn before.
TEST_F(PostEffectGLTest, InputsWithoutAPictureOrImpossibleSizesOutputNothing) {
    test::BitmapPicture picture(4, 4, test::RED);
    test::SizedPicture empty(0, 0);
    test::SizedPicture sizeWithoutTexture(4, 4);
    RenderTarget screenTarget;
    // toTexture 0 makes this target the screen, which has no texture for an effect to read.
    screenTarget.toTexture.setValue(0);

    struct Case {
        const char* name;
        std::unique_ptr<PostEffect> effect;
        RenderOperator* input0;
        RenderOperator* input1;
    };
    auto resizeTo = [](int32_t width, int32_t height) {
        auto resize = std::make_unique<fxResize>();
        resize->width.setValue(width);
        resize->height.setValue(height);
        return resize;
    };
    auto blurWith = [](int32_t resolution) {
        auto blur = std::make_unique<fxPS2Blur>();
        blur->sampleResolution.setValue(resolution);
        return blur;
    };
    auto dofWithClip = [](Vec2 clip) {
        auto dof = std::make_unique<DepthOfField>();
        dof->clip.setValue(clip);
        return dof;
    };
    // One larger than the context's texture limit, so no texture of that width can exist.
    const int32_t tooLarge = renderContext().limits().maxTextureSize + 1;
    Case cases[] = {
        {"an input of size 0", std::make_unique<ChannelMixer>(), &empty, nullptr},
        {"an input without texture", std::make_unique<fxContrast>(), &sizeWithoutTexture, nullptr},
        {"a target on the screen", std::make_unique<fxPS2Blur>(), &screenTarget, nullptr},
        {"resize to width 0", resizeTo(0, 4), &picture.texture, nullptr},
        {"resize to a negative height", resizeTo(4, -2), &picture.texture, nullptr},
        {"resize beyond the texture limit", resizeTo(tooLarge, 4), &picture.texture, nullptr},
        {"blur with sampleResolution 0", blurWith(0), &picture.texture, nullptr},
        {"depth of field without depth texture", std::make_unique<DepthOfField>(), &picture.texture,
         &picture.texture},
        {"depth of field with near = far", dofWithClip({5, 5}), &picture.texture, &picture.texture},
    };
    // Each case owns a fresh effect, so no output from an earlier case can hide a failure.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostEffect& effect = *c.effect;
        effect.appendInput(c.input0);
        if (c.input1) effect.appendInput(c.input1);
        effect.execute();
        EXPECT_EQ(effect.colorTexture(), 0u);
        // An empty size as well as no texture, so that a layer over the effect has nothing to size
        // a rectangle from.
        EXPECT_EQ(effect.outputSize(), (TextureSize{}));
    }

    // Once drawn, the output goes when the input loses its picture.
    fxResize resize;
    resize.appendInput(&picture.texture);
    resize.execute();
    ASSERT_NE(resize.colorTexture(), 0u);
    // The input is replaced with a size-0 picture; the texture drawn before must not linger as
    // output.
    resize.inputs[0] = &empty;
    resize.execute();
    EXPECT_EQ(resize.colorTexture(), 0u);
}

// The shader reads a name it never declares, so compilation always fails and the driver's log
// names it.
constexpr const char* BROKEN_SOURCE[] = {"void main() {", "  gl_FragColor = undeclared;", "}"};

// An effect drawing input 0 through a program that does not compile, by the
// same pass as the real ones.
class BrokenEffect final : public PostEffect {
public:
    BrokenEffect() : PostEffect("BrokenEffect", 1) {}
    int32_t typeId() const override { return -1; }
    void applyEffect() override {
        // No uniforms are set; the pass only has to try to use the program.
        shadeInput(program, [] {});
    }
    ShaderProgram program{"BrokenEffect", BROKEN_SOURCE};
};

TEST_F(PostEffectGLTest, ABrokenShaderIsReportedOnceAndTheEffectOutputsNothing) {
    RenderTarget screenTarget;
    screenTarget.toTexture.setValue(0);
    // The screen is made current and cleared, so the centre pixel can show whether the layer drew
    // anything.
    screenTarget.render();
    test::clearTo(0, 0, 0, 0);
    test::BitmapPicture picture(4, 4, test::RED);
    BrokenEffect effect;
    effect.appendInput(&picture.texture);
    Layer2D layer;
    // fillWidth 1 stretches any drawn rectangle over the whole target, including the centre pixel
    // that is checked.
    layer.fillWidth.setValue(1);
    layer.appendInput(&effect);

    // Each render's stderr is captured separately, so the second capture shows whether the failure
    // was reported again.
    testing::internal::CaptureStderr();
    layer.render();
    const std::string firstReport = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    layer.render();
    const std::string secondReport = testing::internal::GetCapturedStderr();

    EXPECT_NE(firstReport.find("BrokenEffect"), std::string::npos) << firstReport;
    EXPECT_NE(firstReport.find("undeclared"), std::string::npos) << "the driver's log: " << firstReport;
    // Once the failure is reported, later frames stay silent.
    EXPECT_EQ(secondReport, "");
    EXPECT_FALSE(effect.program.ready());
    EXPECT_EQ(effect.colorTexture(), 0u);
    test::Picture frame = test::readScreen(window());
    // Still transparent black, so the layer drew nothing over an effect without output.
    test::expectColor(frame.at(32, 32), {0, 0, 0, 0});
}

}  // namespace
}  // namespace tarnwick
