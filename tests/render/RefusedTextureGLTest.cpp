// Every render operator that takes textures from the pool, with the pool out
// of room: it draws nothing, says so once, and the frame goes on.
#include "render/DepthOfField.h"
#include "render/GlowBlur.h"
#include "render/Layer2D.h"
#include "render/RenderTarget.h"
#include "render/SinglePassEffects.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {
namespace {
// Named, as the tests of this folder are compiled as one unit.
namespace refused {

constexpr int32_t SCREEN_WIDTH = 32;
constexpr int32_t SCREEN_HEIGHT = 24;
constexpr int32_t PICTURE_SIZE = 16;
constexpr int64_t PICTURE_BYTES = int64_t(PICTURE_SIZE) * PICTURE_SIZE * 4;

class RefusedTextureGLTest : public test::RenderGL<SCREEN_WIDTH, SCREEN_HEIGHT> {
protected:
    // Holds textures until no byte of the budget is left, the last one of
    // PICTURE_SIZE x PICTURE_SIZE without depth, which it returns.
    RenderTexture* fillBudget() {
        RenderTexturePool& pool = renderContext().pool;
        pool.deleteReleased();
        int64_t left = RenderTexturePool::MAX_BYTES - PICTURE_BYTES;
        left -= pool.bytes();
        constexpr int32_t WIDE = 2048;
        while (left > 0) {
            const int64_t pixels = left / 4;
            const TextureSize size = pixels >= WIDE * WIDE ? TextureSize{WIDE, WIDE}
                                     : pixels >= WIDE    ? TextureSize{WIDE, int32_t(pixels / WIDE)}
                                                         : TextureSize{int32_t(pixels), 1};
            left -= hold(size)->bytes();
        }
        return hold({PICTURE_SIZE, PICTURE_SIZE});
    }
    RenderTexture* hold(TextureSize size) {
        RenderTextureLease texture = renderContext().pool.acquire(size, false);
        EXPECT_TRUE(texture);
        if (!texture) return nullptr;
        held_.push_back(std::move(texture));
        return held_.back().get();
    }
    void release(RenderTexture* texture) {
        std::erase_if(held_, [texture](const RenderTextureLease& lease) { return lease.get() == texture; });
    }
    void releaseBudget() {
        held_.clear();
        renderContext().pool.deleteReleased();
    }
    void TearDown() override {
        releaseBudget();
        RenderGL::TearDown();
    }

private:
    std::vector<RenderTextureLease> held_;
};

// What one case builds: the operator whose texture is refused, drawn by a
// layer as the show would, and what it was fed.
struct Chain {
    std::vector<std::unique_ptr<RenderOperator>> owned;
    RenderOperator* shown = nullptr;

    template <typename T>
    T& add() {
        owned.push_back(std::make_unique<T>());
        return static_cast<T&>(*owned.back());
    }
};

struct Case {
    const char* name;
    // Whether a texture of the picture's size fits when the chain draws.
    bool roomForOne;
    // Makes the chain; textures it needs before the pool fills are taken here.
    std::function<void(Chain&, RenderOperator& picture)> build;
    const char* reportedClass;
};

RenderTarget& textureTarget(Chain& chain, int32_t size) {
    auto& target = chain.add<RenderTarget>();
    target.width.setValue(size);
    target.height.setValue(size);
    target.execute();
    return target;
}

// A scene drawn into a target with depth, before the pool fills.
RenderTarget& drawnScene(Chain& chain) {
    RenderTarget& scene = textureTarget(chain, PICTURE_SIZE);
    scene.render();
    test::clearTo(0, 1, 0, 1);
    scene.finishRender();
    return scene;
}

TEST_F(RefusedTextureGLTest, EachPoolUserDrawsNothingSaysSoOnceAndTheFrameGoesOn) {
    const Case cases[] = {
        {"render target", false,
         [](Chain& chain, RenderOperator&) { chain.shown = &textureTarget(chain, PICTURE_SIZE); }, "RenderTarget"},
        {"channel mixer", false,
         [](Chain& chain, RenderOperator& picture) {
             chain.shown = &chain.add<ChannelMixer>();
             chain.shown->appendInput(&picture);
         },
         "ChannelMixer"},
        {"contrast", false,
         [](Chain& chain, RenderOperator& picture) {
             chain.shown = &chain.add<fxContrast>();
             chain.shown->appendInput(&picture);
         },
         "fxContrast"},
        {"resize", false,
         [](Chain& chain, RenderOperator& picture) {
             auto& resize = chain.add<fxResize>();
             resize.width.setValue(PICTURE_SIZE);
             resize.height.setValue(PICTURE_SIZE);
             resize.appendInput(&picture);
             chain.shown = &resize;
         },
         "fxResize"},
        {"blur output", false,
         [](Chain& chain, RenderOperator& picture) {
             chain.shown = &chain.add<fxPS2Blur>();
             chain.shown->appendInput(&picture);
         },
         "fxPS2Blur"},
        // The output fits, the texture of the horizontal pass does not.
        {"blur intermediate", true,
         [](Chain& chain, RenderOperator& picture) {
             chain.shown = &chain.add<fxPS2Blur>();
             chain.shown->appendInput(&picture);
         },
         "fxPS2Blur"},
        {"depth of field", false,
         [](Chain& chain, RenderOperator& picture) {
             RenderTarget& scene = drawnScene(chain);
             chain.shown = &chain.add<DepthOfField>();
             chain.shown->appendInput(&scene);
             chain.shown->appendInput(&picture);
         },
         "DepthOfField"},
    };
    test::BitmapPicture picture(PICTURE_SIZE, PICTURE_SIZE, test::RED);
    picture.texture.execute();
    std::vector<Chain> chains(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].build(chains[i], picture.texture);
    // Filled once for all cases: filling takes seconds on a software rasteriser.
    RenderTexture* reserve = fillBudget();
    ASSERT_NE(reserve, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Chain& chain = chains[i];
        if (c.roomForOne) {
            release(reserve);
            renderContext().pool.deleteReleased();
        }
        RenderTarget screen;
        screen.toTexture.setValue(0);
        Layer2D layer;
        layer.fillWidth.setValue(1);
        layer.blendSrc.setValue(GL_ONE);
        layer.blendDst.setValue(GL_ZERO);
        layer.appendInput(chain.shown);

        auto* target = dynamic_cast<RenderTarget*>(chain.shown);
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 2; ++frame) {
            screen.render();
            test::clearTo(0, 0, 1, 1);
            if (target) {
                // What a clip of the refused target draws must not reach the
                // screen, drawn before it.
                target->render();
                test::clearTo(1, 1, 0, 1);
                screen.render();
            }
            layer.render();
        }
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(chain.shown->colorTexture(), 0u);
        EXPECT_EQ(chain.shown->outputSize(), (TextureSize{}));
        const test::Picture frame = test::readScreen(window());
        test::expectColor(frame.at(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2), {0, 0, 255, 255});
        test::expectColor(frame.at(1, 1), {0, 0, 255, 255});
        const size_t first = said.find(c.reportedClass);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(c.reportedClass, first + 1), std::string::npos) << "said more than once: " << said;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        if (c.roomForOne) {
            // The effect let go of its output: the room is free again.
            reserve = hold({PICTURE_SIZE, PICTURE_SIZE});
            ASSERT_NE(reserve, nullptr);
            ASSERT_EQ(renderContext().pool.bytes(), RenderTexturePool::MAX_BYTES);
        }
    }
}

// Multisampled buffers that do not fit leave the target drawing, single-sampled.
TEST_F(RefusedTextureGLTest, ATargetWithoutRoomForItsSamplesDrawsSingleSampledAndSaysSo) {
    if (!window().context().limits.multisampleSupported) GTEST_SKIP() << "no multisampling";
    RenderTarget target;
    target.width.setValue(PICTURE_SIZE);
    target.height.setValue(PICTURE_SIZE);
    target.execute();
    target.render();
    ASSERT_NE(fillBudget(), nullptr);
    target.samples.setValue(4);
    testing::internal::CaptureStderr();
    target.execute();
    target.render();
    test::clearTo(1, 0, 0, 1);
    target.finishRender();
    target.execute();
    const std::string said = testing::internal::GetCapturedStderr();

    ASSERT_NE(target.renderTexture(), nullptr);
    EXPECT_FALSE(target.renderTexture()->isMultisampled());
    test::expectColor(test::readTexture(target.colorTexture()).at(3, 3), {255, 0, 0, 255});
    EXPECT_NE(said.find("single-sampled"), std::string::npos) << said;
    EXPECT_EQ(said.find("RenderTarget", said.find("RenderTarget") + 1), std::string::npos) << said;
}

}  // namespace refused
}  // namespace
}  // namespace tarnwick
