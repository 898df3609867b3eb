/*
 * Tests, against a real GL context, how a RenderTarget binds an offscreen texture or the screen.
 * Each test sets a target's inputs through configureTarget, calls render(), and checks the bound
 * framebuffer, the viewport, the render context's current size and the pixels read back. Tests
 * leave their last target bound, and the fixture's TearDown rebinds the screen for the next test.
 */
#include "render/RenderTarget.h"

#include "RenderTestSupport.h"
#include "render/Layer2D.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

constexpr int32_t SCREEN_WIDTH = 64;
constexpr int32_t SCREEN_HEIGHT = 48;

class RenderTargetGLTest : public test::RenderGL<SCREEN_WIDTH, SCREEN_HEIGHT> {};

// Sets all four inputs before execute(), so the target's settings are in place before any render()
// call; in every test toTexture is 1 for an offscreen texture or 0 for the screen.
void configureTarget(RenderTarget& target, int32_t toTexture, int32_t width, int32_t height, int32_t samples = 0) {
    target.toTexture.setValue(toTexture);
    target.width.setValue(width);
    target.height.setValue(height);
    target.samples.setValue(samples);
    target.execute();
}

struct Viewport {
    GLint x, y, width, height;
};

Viewport currentViewport() {
    Viewport v{};
    // GL_VIEWPORT writes four integers in the order x, y, width, height, which is why the fields
    // are declared in that order and only the first one's address is passed.
    glGetIntegerv(GL_VIEWPORT, &v.x);
    return v;
}

TEST_F(RenderTargetGLTest, ATextureTargetShownOnTheScreenThroughALayer) {
    RenderTarget offscreen;
    configureTarget(offscreen, 1, 32, 32);
    offscreen.render();
    // Red below, green above, as a scene would draw it.
    test::clearTo(1, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box covers rows 16 to 31 of the 32-row texture, its upper half in GL's bottom-up
    // rows, so only that half turns green.
    glScissor(0, 16, 32, 16);
    test::clearTo(0, 1, 0, 1);
    glDisable(GL_SCISSOR_TEST);

    RenderTarget screen;
    // A screen target's width and height are 0 here; binding it sends drawing back to the 64 x 48
    // screen before the layer draws.
    configureTarget(screen, 0, 0, 0);
    screen.render();
    test::clearTo(0, 0, 0, 0);
    Layer2D layer;
    layer.fillWidth.setValue(1);
    layer.appendInput(&offscreen);
    layer.render();

    test::Picture frame = test::readScreen(window());
    // readScreen counts rows from the top, so green near the top and red near the bottom show that
    // the texture reaches the screen the right way up.
    test::expectColor(frame.at(SCREEN_WIDTH / 2, 2), {0, 255, 0, 255});
    test::expectColor(frame.at(SCREEN_WIDTH / 2, SCREEN_HEIGHT - 3), {255, 0, 0, 255});
    test::expectColor(frame.at(1, SCREEN_HEIGHT / 2 + 2), {255, 0, 0, 255});
}

TEST_F(RenderTargetGLTest, KeepsItsTextureAcrossFramesAndSwapsItOnResize) {
    RenderTarget target;
    configureTarget(target, 1, 24, 24);
    target.render();
    RenderTexture* initial = target.renderTexture();
    ASSERT_NE(initial, nullptr);
    // A target asks its pool for a texture with depth.
    EXPECT_TRUE(initial->hasDepth());
    target.render();
    EXPECT_EQ(target.renderTexture(), initial);
    EXPECT_TRUE(initial->isLeased());

    // Changing only the height releases the old lease and acquires a 24 x 12 texture, and the
    // viewport follows the new size.
    configureTarget(target, 1, 24, 12);
    target.render();
    ASSERT_NE(target.renderTexture(), nullptr);
    EXPECT_NE(target.renderTexture(), initial);
    EXPECT_EQ(target.renderTexture()->size(), (TextureSize{24, 12}));
    EXPECT_FALSE(initial->isLeased());
    EXPECT_EQ(target.targetSize(), (TextureSize{24, 12}));
    Viewport viewport = currentViewport();
    EXPECT_EQ(viewport.width, 24);
    EXPECT_EQ(viewport.height, 12);

    // Back to the first size: the pool hands the released texture back.
    configureTarget(target, 1, 24, 24);
    target.render();
    EXPECT_EQ(target.renderTexture(), initial);
    EXPECT_TRUE(initial->isLeased());
}

TEST_F(RenderTargetGLTest, TheNextTargetResolvesThePreviousOneBeforeBinding) {
    struct Case {
        const char* name;
        int32_t samples;
    };
    const Case cases[] = {{"plain", 0}, {"multisampled", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTarget first;
        configureTarget(first, 1, 20, 20, c.samples);
        first.render();
        // Yellow goes into first's texture, plain or multisampled; it only reaches colorTexture()
        // if binding second resolves first.
        test::clearTo(1, 1, 0, 1);

        RenderTarget second;
        configureTarget(second, 1, 10, 30);
        second.render();
        Viewport viewport = currentViewport();
        EXPECT_EQ(viewport.width, 10);
        EXPECT_EQ(viewport.height, 30);
        EXPECT_EQ(renderContext().currentTarget.currentSize(), (TextureSize{10, 30}));

        test::expectColor(test::readTexture(first.colorTexture()).at(10, 10), {255, 255, 0, 255});
    }
}

TEST_F(RenderTargetGLTest, AScreenTargetBindsFrameBufferZeroAtTheOutputResolution) {
    // Before any target, drawing goes to the screen at the output resolution.
    RenderContext fresh(window().context(), {64, 32});
    EXPECT_EQ(fresh.currentTarget.currentSize(), (TextureSize{64, 32}));

    RenderTarget texture;
    configureTarget(texture, 1, 16, 16);
    texture.render();

    // The size is changed after the texture target was bound; the screen target picks it up when
    // it renders, giving a 50 x 40 viewport rather than the 16 x 16 it was configured with.
    fresh.screenSize = {50, 40};
    RenderTarget screen;
    configureTarget(screen, 0, 16, 16);
    screen.render();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    Viewport viewport = currentViewport();
    EXPECT_EQ(viewport.width, 50);
    EXPECT_EQ(viewport.height, 40);
    // A screen target holds neither a texture name nor a pool texture.
    EXPECT_EQ(screen.colorTexture(), 0u);
    EXPECT_EQ(screen.renderTexture(), nullptr);
    EXPECT_EQ(fresh.currentTarget.currentSize(), (TextureSize{50, 40}));
}

}  // namespace
}  // namespace tarnwick
