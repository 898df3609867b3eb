// Tests of the off-screen context: the sampling it comes up with, what it
// refuses, and frames read back from frame buffer 0 and written as PNG.
#include "platform/window/AppWindow.h"
#include "platform/images/PngWriter.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::HeadlessGL;

TEST(SamplingAttempts, StepDownThroughFourAndTwoToNone) {
    struct Case {
        const char* name;
        int32_t requested;
        std::vector<int32_t> attempts;
    };
    const Case cases[] = {
        {"four", 4, {4, 2, 0}},
        {"two", 2, {2, 0}},
        {"none", 0, {0}},
        {"more than four", 8, {8, 4, 2, 0}},
        {"between the steps", 3, {3, 2, 0}},
        {"negative", -1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(samplingAttempts(c.requested), c.attempts);
    }
}

// Pixels along the diagonal edge of a white triangle on black that are
// neither black nor white: only multisampling produces them.
int partlyCoveredPixels(const AppWindow& window) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 0.7f);
    glEnd();
    std::vector<uint8_t> frame = window.readFrame();
    int partly = 0;
    for (size_t i = 0; i < frame.size(); i += 4) partly += frame[i] != 0 && frame[i] != 255;
    return partly;
}

// llvmpipe offers 4 samples and no other count, so a request for 2 may come
// up with more; a request nothing meets falls back down the steps. A driver
// with no multisampled format at all (softpipe) gives every request a
// single-sampled one.
TEST(HeadlessContext, ComesUpWithTheSamplingTheDriverOffers) {
    bool driverMultisamples = false;
    {
        OpenedWindow probe = openHeadless({8, 8, false, 4});
        if (!probe && probe.error().kind == ErrorKind::NoDisplay)
            TARNWICK_SKIP_WITHOUT_GL(probe.error().message);
        ASSERT_TRUE(probe) << probe.error().message;
        driverMultisamples = (*probe)->sampling() > 0;
    }
    struct Case {
        const char* name;
        int32_t requested;
        int32_t atLeast;
        int32_t below;
    };
    const Case cases[] = {
        {"single-sampled", 0, 0, 1},
        {"two samples", 2, 2, 17},
        {"four samples", 4, 4, 17},
        {"more than any driver has, falls back", 64, 1, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedWindow opened = openHeadless({32, 32, false, c.requested});
        if (!opened && opened.error().kind == ErrorKind::NoDisplay)
            TARNWICK_SKIP_WITHOUT_GL(opened.error().message);
        ASSERT_TRUE(opened) << opened.error().message;
        const AppWindow& window = **opened;
        EXPECT_EQ(window.width(), 32);
        EXPECT_EQ(window.height(), 32);
        EXPECT_GE(window.sampling(), driverMultisamples ? c.atLeast : 0);
        EXPECT_LT(window.sampling(), driverMultisamples ? c.below : 1);
        if (window.sampling() > 0) {
            EXPECT_GT(partlyCoveredPixels(window), 0);
        } else {
            EXPECT_EQ(partlyCoveredPixels(window), 0);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(HeadlessContext, IsACompatibilityContextWithGlsl120) {
    OpenedWindow opened = openHeadless({8, 8, false, 0});
    if (!opened && opened.error().kind == ErrorKind::NoDisplay)
        TARNWICK_SKIP_WITHOUT_GL(opened.error().message);
    ASSERT_TRUE(opened) << opened.error().message;
    // The fixed-function matrix stack exists only in a compatibility context.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPopMatrix();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::string glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    EXPECT_GE(std::stod(glsl), 1.2) << glsl;
}

// Run by the per-driver CTest tests, which choose a Mesa driver through the
// environment and name it in TARNWICK_EXPECTED_RENDERER: the context must
// open (no skipping for want of a display) and run on that driver, not on a
// fallback the loader picked instead.
TEST(HeadlessContext, RunsOnTheDriverTheEnvironmentChose) {
    const char* expected = std::getenv("TARNWICK_EXPECTED_RENDERER");
    if (!expected) GTEST_SKIP() << "no driver chosen (TARNWICK_EXPECTED_RENDERER)";
    OpenedWindow opened = openHeadless({8, 8, false, 0});
    ASSERT_TRUE(opened) << opened.error().message;
    std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // zink names the Vulkan device after itself: "zink (llvmpipe (...))".
    EXPECT_EQ(renderer.rfind(expected, 0), 0u) << renderer;
}

TEST(HeadlessContext, RefusesASizeItCannotDraw) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
    };
    // Drivers draw at most a few ten thousand pixels across (llvmpipe 16384).
    const Case cases[] = {
        {"zero width", 0, 16}, {"zero height", 16, 0}, {"negative", -4, -4}, {"beyond the driver", 16, 1 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedWindow opened = openHeadless({c.width, c.height, false, 0});
        if (!opened && opened.error().kind == ErrorKind::NoDisplay)
            TARNWICK_SKIP_WITHOUT_GL(opened.error().message);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, ErrorKind::BadWindowSize);
    }
}

// The EGL dispatch library picks its driver on first use, so the test runs
// in a process of its own where no driver can be found.
TEST(HeadlessContextDeathTest, WithoutAnEglDriverReportsNoDisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            OpenedWindow opened = openHeadless({8, 8, false, 0});
            bool reported = !opened && opened.error().kind == ErrorKind::NoDisplay;
            std::_Exit(reported ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HeadlessContext, SecondContextLeavesTheFirstUsable) {
    OpenedWindow first = openHeadless({8, 8, false, 0});
    if (!first && first.error().kind == ErrorKind::NoDisplay)
        TARNWICK_SKIP_WITHOUT_GL(first.error().message);
    ASSERT_TRUE(first) << first.error().message;
    {
        OpenedWindow second = openHeadless({4, 4, false, 0});
        ASSERT_TRUE(second) << second.error().message;
    }
    // The display the two shared is still initialised.
    OpenedWindow third = openHeadless({4, 4, false, 0});
    ASSERT_TRUE(third) << third.error().message;
}

// Single-sampled, and multisampled where frame buffer 0 must be resolved.
template <typename Context>
class FrameReadbackGLTest : public Context {};
using Samplings = ::testing::Types<HeadlessGL<6, 4, 0>, HeadlessGL<6, 4, 4>>;
TYPED_TEST_SUITE(FrameReadbackGLTest, Samplings);

uint32_t pixelAt(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y) {
    size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(rgba[at]) << 24 | uint32_t(rgba[at + 1]) << 16 | uint32_t(rgba[at + 2]) << 8 | rgba[at + 3];
}

// Frame buffer 0 cleared to blue-grey (with red as given), with its upper
// half (GL counts rows from the bottom) red and its top-left pixel green and
// half transparent.
void drawQuarters(float baseRed = 0.2f) {
    glClearColor(baseRed, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 2, 6, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 3, 1, 1);
    glClearColor(0, 1, 0, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TYPED_TEST(FrameReadbackGLTest, GivesRgbaRowsTopRowFirst) {
    drawQuarters();
    std::vector<uint8_t> frame = this->window().readFrame();
    ASSERT_EQ(frame.size(), 6u * 4u * 4u);
    EXPECT_EQ(pixelAt(frame, 6, 0, 0), 0x00FF0080u);
    EXPECT_EQ(pixelAt(frame, 6, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(frame, 6, 5, 1), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(frame, 6, 0, 2), 0x336699FFu);
    EXPECT_EQ(pixelAt(frame, 6, 5, 3), 0x336699FFu);
}

TYPED_TEST(FrameReadbackGLTest, ReadsFrameBufferZeroWhateverIsBound) {
    drawQuarters();
    GLuint framebuffer = 0;
    GLuint color = 0;
    this->gl.GenFramebuffersEXT(1, &framebuffer);
    this->gl.GenRenderbuffersEXT(1, &color);
    this->gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, color);
    this->gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, 6, 4);
    this->gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    this->gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, color);
    ASSERT_EQ(this->gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, 1, 1);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);

    std::vector<uint8_t> frame = this->window().readFrame();

    EXPECT_EQ(pixelAt(frame, 6, 5, 3), 0x336699FFu);
    GLint drawBinding = 0;
    GLint readBinding = 0;
    GLint renderbufferBinding = 0;
    GLint alignmentAfter = 0;
    GLint scissorBox[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &drawBinding);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &readBinding);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &renderbufferBinding);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignmentAfter);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    EXPECT_EQ(GLuint(drawBinding), framebuffer);
    EXPECT_EQ(GLuint(readBinding), framebuffer);
    EXPECT_EQ(GLuint(renderbufferBinding), color);
    EXPECT_EQ(alignmentAfter, alignment);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissorBox[2], 1);
    glDisable(GL_SCISSOR_TEST);
    this->gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    this->gl.DeleteFramebuffersEXT(1, &framebuffer);
    this->gl.DeleteRenderbuffersEXT(1, &color);
}

// Frames queued while others draw come out in the order drawn, each as it was
// when requested; opaque ones with alpha 255. The pixel-pack buffer the
// caller had bound stays bound, and reading does not disturb it.
TYPED_TEST(FrameReadbackGLTest, QueuedFramesComeOutInOrderAsTheyWereDrawn) {
    struct Case {
        const char* name;
        float baseRed;
        bool opaque;
        uint32_t topLeft;
        uint32_t bottomRight;
    };
    const Case cases[] = {
        {"first, as drawn", 0.2f, false, 0x00FF0080u, 0x336699FFu},
        {"second, opaque", 0.4f, true, 0x00FF00FFu, 0x666699FFu},
        {"third, opaque", 0.6f, true, 0x00FF00FFu, 0x996699FFu},
    };
    GLuint callersBuffer = 0;
    this->gl.GenBuffersARB(1, &callersBuffer);
    this->gl.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, callersBuffer);
    this->gl.BufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, 16, nullptr, GL_STREAM_READ_ARB);
    for (const Case& c : cases) {
        drawQuarters(c.baseRed);
        this->window().requestFrame();
        this->window().present();
    }
    EXPECT_EQ(this->window().framesRequested(), 3u);
    std::vector<uint8_t> frame;
    for (const Case& c : cases) {
        this->window().takeFrame(c.opaque, frame);
        ASSERT_EQ(frame.size(), 6u * 4u * 4u) << c.name;
        EXPECT_EQ(pixelAt(frame, 6, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(pixelAt(frame, 6, 1, 0), 0xFF0000FFu) << c.name;
        EXPECT_EQ(pixelAt(frame, 6, 5, 3), c.bottomRight) << c.name;
    }
    EXPECT_EQ(this->window().framesRequested(), 0u);
    GLint packBinding = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &packBinding);
    EXPECT_EQ(GLuint(packBinding), callersBuffer);
    this->gl.BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    this->gl.DeleteBuffersARB(1, &callersBuffer);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TYPED_TEST(FrameReadbackGLTest, FrameWrittenAsPngDecodesToTheSamePixels) {
    drawQuarters();
    std::vector<uint8_t> frame = this->window().readFrame();
    this->window().present();
    std::string path =
        ::testing::TempDir() + "FrameReadbackGLTest" + std::to_string(this->window().sampling()) + ".png";

    Expected<void, Error> written = writePng(path, this->window().width(), this->window().height(), frame);
    ASSERT_TRUE(written) << written.error().message;

    Expected<test::PngFile, Error> read = test::readPngFile(path);
    ASSERT_TRUE(read) << read.error().message;
    const test::PngFile& decoded = *read;
    EXPECT_EQ(decoded.width, 6);
    EXPECT_EQ(decoded.height, 4);
    EXPECT_EQ(decoded.rgba, frame);
}

}  // namespace
}  // namespace tarnwick
