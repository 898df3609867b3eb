/*
 * Tests that PostAntiAliasing, run on frame buffer 0, softens hard edges and leaves everything
 * else untouched. Each case draws into frame buffer 0 with plain GL and reads it back. It then
 * runs the pass through smoothed() and compares the two pictures pixel by pixel. Other tests check
 * that edge-free frames come back byte for byte, and that a frame drawn through beginFrame matches
 * one copied from the screen. The last test checks that GL state the pass could disturb is
 * restored.
 */
#include "render/PostAntiAliasing.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tarnwick {
namespace {

using test::Rgba;

constexpr int32_t SIDE = 64;

class PostAntiAliasingGLTest : public test::RenderGL<SIDE, SIDE> {
protected:
    // Frame buffer 0 through the pass, read back.
    test::Picture smoothed() {
        // Runs the pass at the full 64 x 64 size. It reads frame buffer 0 and writes the smoothed
        // frame back there before the read-back.
        pass.apply({SIDE, SIDE});
        return test::readScreen(window());
    }

    PostAntiAliasing pass;
};

struct Color {
    float r, g, b;
};

// With identity matrices, coordinates from -1 to 1 span the whole viewport, which both
// drawTriangle and drawPixels rely on.
void resetMatrices() {
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
}

// A triangle whose sides all slope off the axes and off the diagonals, so
// each is a staircase of runs of several pixels, drawn without any smoothing.
void drawTriangle(Color background, Color shape) {
    test::clearTo(background.r, background.g, background.b, 1);
    resetMatrices();
    // Texturing stays off, so the triangle is one flat colour and only its edges differ from the
    // background.
    glDisable(GL_TEXTURE_2D);
    glColor4f(shape.r, shape.g, shape.b, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.8f, -0.8f);
    glVertex2f(0.85f, -0.45f);
    glVertex2f(-0.3f, 0.9f);
    glEnd();
}

// Fills frame buffer 0 with the pixels a function gives, (0, 0) at the
// bottom left.
void drawPixels(const std::function<Rgba(int32_t x, int32_t y)>& pixelAt) {
    // Rows are pushed from y 0 upward, matching glDrawPixels, which fills rows from the raster
    // position up.
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < SIDE; ++y) {
        for (int32_t x = 0; x < SIDE; ++x) {
            const Rgba p = pixelAt(x, y);
            bytes.insert(bytes.end(), {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b), uint8_t(p.a)});
        }
    }
    resetMatrices();
    // Position (-1, -1) under identity matrices is the bottom left pixel, so the block covers the
    // whole frame.
    glRasterPos2f(-1, -1);
    glDrawPixels(SIDE, SIDE, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
}

bool samePixel(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Whether every pixel of the 3 x 3 block around (x, y) equals it.
bool flatAround(const test::Picture& picture, int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            // Clamping makes a border pixel compare against itself where a neighbour would lie
            // outside. At (0, 0), the offset (-1, -1) reads (0, 0).
            const int32_t nx = std::clamp(x + dx, 0, picture.width - 1);
            const int32_t ny = std::clamp(y + dy, 0, picture.height - 1);
            if (!samePixel(picture.at(nx, ny), picture.at(x, y))) return false;
        }
    }
    return true;
}

bool between(int32_t value, float a, float b) {
    // The low end rounds down and the high end rounds to nearest, then each widens by one. With 0
    // and 1 the range is -1 to 256, so any byte passes.
    const auto low = int32_t(std::min(a, b) * 255.0f), high = int32_t(std::max(a, b) * 255.0f + 0.5f);
    return value >= low - 1 && value <= high + 1;
}

TEST_F(PostAntiAliasingGLTest, BlendsTheStairsOfAHardEdgeAndLeavesFlatAreasAlone) {
    struct Case {
        const char* name;
        Color background, shape;
    };
    const Case cases[] = {
        {"white on black", {0, 0, 0}, {1, 1, 1}},
        {"black on white", {1, 1, 1}, {0, 0, 0}},
        {"red on blue: a contrast of hue as well as of luma", {0, 0, 1}, {1, 0, 0}},
        {"dim grey on black: a dark show's edges count too", {0, 0, 0}, {0.3f, 0.3f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawTriangle(c.background, c.shape);
        const test::Picture before = test::readScreen(window());
        const test::Picture after = smoothed();
        int32_t blended = 0;
        for (int32_t y = 0; y < SIDE; ++y) {
            for (int32_t x = 0; x < SIDE; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const Rgba was = before.at(x, y), is = after.at(x, y);
                // A pixel whose 3 x 3 block was uniform before the pass lies away from every edge
                // and must come out unchanged.
                if (flatAround(before, x, y)) {
                    EXPECT_TRUE(samePixel(was, is)) << "a pixel away from every edge changed";
                    continue;
                }
                // A pixel next to an edge may stay as it was; only pixels that changed are counted
                // and checked.
                if (samePixel(was, is)) continue;
                ++blended;
                EXPECT_TRUE(between(is.r, c.background.r, c.shape.r) && between(is.g, c.background.g, c.shape.g) &&
                            between(is.b, c.background.b, c.shape.b))
                    << "a blend of the two colours lies between them";
                // The pass must not touch alpha, which is opaque everywhere in the input.
                EXPECT_EQ(is.a, 255);
            }
        }
        // Each of the three sides is some 60 pixels long, with a step every
        // few pixels.
        EXPECT_GE(blended, 40) << "the edge pixels are left hard";
    }
}

TEST_F(PostAntiAliasingGLTest, LeavesAFrameWithoutEdgesExactlyAsItIs) {
    struct Case {
        const char* name;
        std::function<Rgba(int32_t x, int32_t y)> pixelAt;
    };
    const Case cases[] = {
        {"black", [](int32_t, int32_t) { return Rgba{0, 0, 0, 255}; }},
        {"white", [](int32_t, int32_t) { return Rgba{255, 255, 255, 255}; }},
        {"a flat colour", [](int32_t, int32_t) { return Rgba{204, 90, 25, 255}; }},
        {"a gradient of two levels a pixel",
         [](int32_t x, int32_t y) { return Rgba{30 + 2 * x, 60 + y, 90 + x, 255}; }},
        // Averaging would flatten it: what is too faint to be an edge stays.
        {"a faint dither", [](int32_t x, int32_t y) {
             // (x * 7 + y * 13) % 5 runs from 0 to 4 for these non-negative coordinates, so levels
             // are 120, 122, 124, 126 and 128.
             const int32_t level = 120 + 2 * ((x * 7 + y * 13) % 5);
             return Rgba{level, level, level, 255};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawPixels(c.pixelAt);
        const test::Picture before = test::readScreen(window());
        const test::Picture after = smoothed();
        // Whole buffers are compared, so a shift of even one level in any channel fails.
        EXPECT_EQ(after.bytes, before.bytes);
    }
}

// The show's path: the frame drawn into the pass's own picture, standing in
// as the screen, comes out on frame buffer 0 as a copied frame does, and the
// screen is frame buffer 0 again.
TEST_F(PostAntiAliasingGLTest, AFrameDrawnIntoItsOwnPictureComesOutAsACopiedOneDoes) {
    // Reference frame: the same triangle drawn straight into frame buffer 0 and then smoothed.
    drawTriangle({0.1f, 0.2f, 0.6f}, {1, 0.9f, 0.3f});
    const test::Picture copied = smoothed();

    // Cleared so that a frame which never reaches frame buffer 0 would show as black instead of
    // matching the reference.
    test::clearTo(0, 0, 0, 1);
    // After beginFrame, the context's screen frame buffer is the pass's own, so the triangle drawn
    // next goes there.
    pass.beginFrame({SIDE, SIDE});
    const GLuint screen = renderContext().screenFramebuffer;
    ASSERT_NE(screen, 0u) << "the frame still goes to frame buffer 0";
    const GlFunctions& gl = renderContext().gl();
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, screen);
    EXPECT_EQ(gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    drawTriangle({0.1f, 0.2f, 0.6f}, {1, 0.9f, 0.3f});
    pass.apply({SIDE, SIDE});

    // apply must hand the screen back: both the context's record and the GL binding return to
    // frame buffer 0.
    EXPECT_EQ(renderContext().screenFramebuffer, 0u);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(test::readScreen(window()).bytes, copied.bytes);
}

TEST_F(PostAntiAliasingGLTest, LeavesTheFramesStateAsItFoundIt) {
    drawTriangle({0, 0, 0}, {1, 1, 1});
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // A half-size viewport that the pass must restore, even though it works at the full 64 x 64.
    glViewport(0, 0, SIDE / 2, SIDE / 2);
    glActiveTexture(GL_TEXTURE1);
    pass.apply({SIDE, SIDE});

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], SIDE / 2);
    GLint value = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE1);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    // Returns what this test changed to GL's defaults.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

}  // namespace
}  // namespace tarnwick
