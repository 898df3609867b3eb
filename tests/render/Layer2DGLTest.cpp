/*
 * Tests that Layer2D places, tints and blends a textured rectangle on the screen, restores the GL
 * state, and draws nothing when its input is unusable. Most cases build a TexturedLayer, which
 * chains a stored bitmap into a BitmapToRender and then into a Layer2D. Each case sets the layer's
 * properties, renders, and reads the frame back. The screen must already be the current target,
 * and cleared to transparent black, before any layer renders; SetUp does this. Placement is
 * checked with coveredBox, colours with probes at chosen pixels, and GL state by comparing
 * captureState snapshots taken before and after the render.
 */
#include "render/Layer2D.h"

#include "RenderTestSupport.h"
#include "bitmap/StoredBitmap.h"
#include "render/BitmapToRender.h"
#include "render/RenderTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace tarnwick {
namespace {

using test::Rgba;

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;
using test::BLUE;
using test::RED;
constexpr Pixel WHITE{255, 255, 255, 255};

// Every layer draws onto the screen, made the current target as a show does.
class Layer2DGLTest : public test::RenderGL<WIDTH, HEIGHT> {
protected:
    // The base SetUp runs first because it supplies the window and context that the screen target
    // and the clear need.
    void SetUp() override {
        test::RenderGL<WIDTH, HEIGHT>::SetUp();
        // toTexture 0 makes this target the screen rather than a texture. render() then makes it
        // current, as a show does before its layers draw.
        screen.toTexture.setValue(0);
        screen.render();
        // Transparent black has an r + g + b of 0, so coveredBox skips every pixel a layer did not
        // draw.
        test::clearTo(0, 0, 0, 0);
    }

    RenderTarget screen;
};

// A layer showing a bitmap of the given size, by default left half red and
// right half blue, with crisp edges.
struct TexturedLayer {
    // By default a column is red when 2x < width. For width 4, columns 0 and 1 are red and 2 and 3
    // are blue. For width 5, columns 0 to 2 are red.
    TexturedLayer(int32_t width, int32_t height)
        : TexturedLayer(width, height, [width](int32_t x, int32_t) { return 2 * x < width ? RED : BLUE; }) {}
    TexturedLayer(int32_t width, int32_t height, const std::function<Pixel(int32_t, int32_t)>& pixelAt)
        : bitmap(width, height, pixelAt) {
        // Nearest filtering keeps the red/blue seam a hard step, so probes near the edges read
        // pure colours instead of a mix.
        picture.magFilter.setValue(GL_NEAREST);
        picture.appendInput(&bitmap);
        // The layer draws whatever picture sits at the end of this chain: bitmap, then picture,
        // then layer.
        layer.appendInput(&picture);
    }

    test::StoredBitmap bitmap;
    BitmapToRender picture;
    Layer2D layer;
};

struct Box {
    int32_t left, top, right, bottom;  // right and bottom exclusive, rows from the top
};

// Returns the smallest box holding every pixel whose r + g + b is not 0; alpha is ignored. The box
// starts inverted, so an empty frame gives right 0, which the nothing-drawn test checks. A single
// lit pixel at (5, 7) gives {5, 7, 6, 8}.
Box coveredBox(const test::Picture& frame) {
    Box box{frame.width, frame.height, 0, 0};
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            Rgba p = frame.at(x, y);
            if (p.r + p.g + p.b == 0) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    }
    return box;
}

struct Probe {
    int32_t x, y;
    Pixel color;
};

// The expected boxes follow from the cases. A 4 x 4 input at scale 1 fills the 480 rows and spans
// 480 columns centred at 320, so it covers 80 to 560. Position 0.25 moves the centre by 160
// columns and up by 120 rows, a quarter of the target each way. Anchor 0.5 moves a 240-wide
// rectangle left by 120.
TEST_F(Layer2DGLTest, PlacesTheRectangleBySizeAnchorAndRotation) {
    struct Case {
        const char* name;
        int32_t inputWidth, inputHeight;
        Vec2 position, anchor, scale;
        float rotation;
        int32_t fillWidth;
        Box expected;
        // Rotation meets pixel edges only up to rounding.
        int32_t slack;
        std::array<Probe, 2> probes;
    };
    const Case cases[] = {
        {"square input: full height, centred", 4, 4, {0, 0}, {0, 0}, {1, 1}, 0, 0, {80, 0, 560, 480}, 0,
         {{{100, 240, RED}, {540, 240, BLUE}}}},
        {"fillWidth covers the target", 4, 4, {0, 0}, {0, 0}, {1, 1}, 0, 1, {0, 0, 640, 480}, 0,
         {{{10, 240, RED}, {630, 240, BLUE}}}},
        {"half size, centred", 4, 4, {0, 0}, {0, 0}, {0.5f, 0.5f}, 0, 0, {200, 120, 440, 360}, 0,
         {{{210, 240, RED}, {430, 240, BLUE}}}},
        // 495 x 0.5 gives 247 and 480 x 0.503 gives 241: both gaps are odd,
        // so each side is one pixel larger.
        {"odd gaps add a pixel", 66, 64, {0, 0}, {0, 0}, {0.5f, 0.503f}, 0, 0, {196, 119, 444, 361}, 0,
         {{{200, 240, RED}, {440, 240, BLUE}}}},
        {"position moves the pivot, y up", 4, 4, {0.25f, 0.25f}, {0, 0}, {0.5f, 0.5f}, 0, 0, {360, 0, 600, 240}, 0,
         {{{370, 120, RED}, {590, 120, BLUE}}}},
        {"anchor puts the right edge on the pivot", 4, 4, {0, 0}, {0.5f, 0}, {0.5f, 0.5f}, 0, 0,
         {80, 120, 320, 360}, 0, {{{90, 240, RED}, {310, 240, BLUE}}}},
        {"turned half round about the right edge", 4, 4, {0, 0}, {0.5f, 0}, {0.5f, 0.5f}, 180, 0,
         {320, 120, 560, 360}, 1, {{{330, 240, BLUE}, {550, 240, RED}}}},
        // In target units, so the quarter turn shears 240 x 240 into 320 x 180.
        {"quarter turn hangs below the pivot", 4, 4, {0, 0}, {0.5f, 0}, {0.5f, 0.5f}, 90, 0, {160, 240, 480, 420},
         1, {{{320, 250, BLUE}, {320, 410, RED}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that pixels left by the previous case do not widen the box.
        test::clearTo(0, 0, 0, 0);
        // A fresh layer for each case, so no property set by an earlier case carries over.
        TexturedLayer shown(c.inputWidth, c.inputHeight);
        Layer2D& layer = shown.layer;
        layer.position.setValue(c.position);
        layer.anchor.setValue(c.anchor);
        layer.scale.setValue(c.scale);
        layer.rotation.setValue(c.rotation);
        layer.fillWidth.setValue(c.fillWidth);
        layer.render();

        test::Picture frame = test::readScreen(window());
        Box box = coveredBox(frame);
        // A slack of 0 demands exact edges; only the rotated cases allow one pixel.
        EXPECT_NEAR(box.left, c.expected.left, c.slack);
        EXPECT_NEAR(box.top, c.expected.top, c.slack);
        EXPECT_NEAR(box.right, c.expected.right, c.slack);
        EXPECT_NEAR(box.bottom, c.expected.bottom, c.slack);
        for (const Probe& probe : c.probes) {
            // A probe gives only RGB; alpha is always expected to be opaque.
            test::expectColor(frame.at(probe.x, probe.y), {probe.color.r, probe.color.g, probe.color.b, 255});
        }
    }
}

// A white 2 x 2 texture makes the textured colour equal to the tint, so each expected value is the
// tint blended over a grey 100 background. For example, additive factors give 100 + 100, 50 + 100
// and 0 + 100.
TEST_F(Layer2DGLTest, TintsAndBlendsWithItsFactors) {
    struct Case {
        const char* name;
        Color tint;
        GLint blendSrc, blendDst;
        Rgba expected;
    };
    const Case cases[] = {
        {"opaque tint multiplies", {255, 128, 0, 255}, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {255, 128, 0, 255}},
        // 255 x 128/255 + 100 x 127/255, alpha 128 x 128/255 + 255 x 127/255
        {"half alpha mixes with the background", {255, 255, 255, 128}, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
         {178, 178, 178, 191}},
        {"additive factors", {100, 50, 0, 255}, GL_ONE, GL_ONE, {200, 150, 100, 255}},
        // Factors come from the stream; one GL does not know is not passed on,
        // so GL's own (one, zero) stays and no error is left behind.
        {"a factor GL does not know", {255, 128, 0, 255}, GL_SRC_ALPHA, 83886081, {255, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opaque grey of 100 in each channel; its alpha of 255 enters the half-alpha case's
        // expected alpha.
        test::clearTo(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1);
        TexturedLayer shown(2, 2, [](int32_t, int32_t) { return WHITE; });
        Layer2D& layer = shown.layer;
        layer.color.setValue(c.tint);
        layer.blendSrc.setValue(c.blendSrc);
        layer.blendDst.setValue(c.blendDst);
        layer.render();
        // A tolerance of 2 absorbs rounding in the driver's blending.
        test::expectColor(test::readScreen(window()).at(WIDTH / 2, HEIGHT / 2), c.expected, 2);
    }
}

// What a layer must leave as it found it.
struct GlState {
    std::array<GLfloat, 16> modelview, projection, texture;
    GLint matrixMode, boundTexture, blendSrc, blendDst, depthFunc;
    GLboolean blend, depthTest, depthMask, texturing, lighting;
    std::array<GLfloat, 4> color;
    friend bool operator==(const GlState&, const GlState&) = default;
};

GlState captureState() {
    // Value-initialised so that any member a query leaves unwritten still compares equal between
    // two captures.
    GlState s{};
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_TEXTURE_MATRIX, s.texture.data());
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundTexture);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    s.texturing = glIsEnabled(GL_TEXTURE_2D);
    s.lighting = glIsEnabled(GL_LIGHTING);
    glGetFloatv(GL_CURRENT_COLOR, s.color.data());
    return s;
}

TEST_F(Layer2DGLTest, IgnoresDepthAndRestoresTheGlState) {
    // Red and blue halves, so a red pixel at x 100 proves that the left half was drawn.
    TexturedLayer shown(4, 4);
    // Uploading binds the new texture; a show uploads while loading.
    shown.picture.execute();
    // Every fragment would fail this depth test, and any write would show.
    glClearDepth(0.25);
    // The depth buffer is cleared to 0.25 and the clear value is then reset. Only the buffer
    // content is meant to change, not the clear depth kept for later clears.
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ZERO);
    // The test binds its own texture after the upload, so the layer must give back this binding
    // and not the uploaded one.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The colour, matrices, lighting and blend factors are all moved off their defaults, so that a
    // layer resetting them to defaults would still fail the comparison.
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -3, 3, -1, 1);
    glMatrixMode(GL_TEXTURE);
    glScalef(2, 2, 1);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.1f, 0.2f, 0);
    // Captured only after every change above, so the snapshot holds exactly what the layer must
    // give back.
    const GlState before = captureState();

    shown.layer.render();
    const GlState after = captureState();
    EXPECT_TRUE(after == before);

    test::Picture frame = test::readScreen(window());
    // Red here means the rectangle was drawn even though the depth test would have rejected it.
    test::expectColor(frame.at(100, 240), {255, 0, 0, 255});
    GLfloat depth = 0;
    glReadPixels(100, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // The depth is still the cleared 0.25, so the layer wrote no depth.
    EXPECT_NEAR(depth, 0.25f, 1e-3f);

    // Returns what this test changed to GL's defaults, so code that runs after it in this context
    // starts from them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    glColor4f(1, 1, 1, 1);
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
}

TEST_F(Layer2DGLTest, DrawsNothingWithoutAPictureOrATarget) {
    struct Case {
        const char* name;
        int32_t inputWidth, inputHeight;
        int32_t renderInputs;
        bool otherKind;
        TextureSize screenSize;
    };
    const Case cases[] = {
        {"input of height 0", 64, 0, 1, false, {WIDTH, HEIGHT}},
        {"target of height 0", 64, 64, 1, false, {WIDTH, 0}},
        {"target of width 0", 64, 64, 1, false, {0, HEIGHT}},
        {"no input", 64, 64, 0, false, {WIDTH, HEIGHT}},
        {"two inputs", 64, 64, 2, false, {WIDTH, HEIGHT}},
        {"an input that is no render operator", 64, 64, 0, true, {WIDTH, HEIGHT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A screen size of 0 in either direction is set on the render context, not on the window.
        // The frame is still read from the 640 x 480 window.
        renderContext().screenSize = c.screenSize;
        test::SizedPicture first(c.inputWidth, c.inputHeight);
        test::SizedPicture second(c.inputWidth, c.inputHeight);
        IntOperator notAPicture;
        Layer2D layer;
        if (c.renderInputs > 0) layer.appendInput(&first);
        if (c.renderInputs > 1) layer.appendInput(&second);
        if (c.otherKind) layer.appendInput(&notAPicture);
        // An opaque white tint would light every covered pixel, so any drawing at all would show
        // in the box.
        layer.color.setValue({255, 255, 255, 255});
        layer.render();
        // A right edge of 0 is what coveredBox returns when no pixel is lit.
        EXPECT_EQ(coveredBox(test::readScreen(window())).right, 0) << "something was drawn";
    }
}

// At full height, a 2^30 : 1 picture would be 480 x 2^30 columns wide, about 5e11, far beyond
// int32. The test expects the result to clamp to the whole target.
TEST_F(Layer2DGLTest, AnExtremeAspectSaturatesInsteadOfOverflowing) {
    test::SizedPicture flat(1 << 30, 1);
    Layer2D wide;
    wide.appendInput(&flat);
    wide.render();
    Box box = coveredBox(test::readScreen(window()));
    // No texture, so the rectangle shows the plain white tint over everything.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, WIDTH);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, HEIGHT);
}

}  // namespace
}  // namespace tarnwick
