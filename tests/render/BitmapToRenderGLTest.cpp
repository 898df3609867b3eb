/*
 * Tests BitmapToRender in a live 64 x 48 GL context. Each case uploads a StoredBitmap through
 * execute() and then checks what GL reports for the texture, what render() draws, or that no GL
 * error is left pending. The textureParameter and levelWidth helpers bind the texture only for
 * their query. Later cases cover unusable sizes, filter enumerants GL refuses, and the texture's
 * lifetime, which ends with the operator or when its input is removed.
 */
#include "render/BitmapToRender.h"

#include "RenderTestSupport.h"
#include "bitmap/StoredBitmap.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::BLUE;
using test::RED;

// Render headers include no GL, so the parameter defaults write these out.
static_assert(glenum::SRC_ALPHA == GL_SRC_ALPHA && glenum::ONE_MINUS_SRC_ALPHA == GL_ONE_MINUS_SRC_ALPHA);
static_assert(glenum::LINEAR == GL_LINEAR && glenum::LINEAR_MIPMAP_LINEAR == GL_LINEAR_MIPMAP_LINEAR);

class BitmapToRenderGLTest : public test::RenderGL<64, 48> {};

// Binds 0 afterwards, whatever was bound before the call.
GLint textureParameter(uint32_t texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// GL reports width 0 for a level that was never defined, which is how a texture without mipmaps
// shows.
GLint levelWidth(uint32_t texture, GLint level) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Row 0 is red and row 1 blue. Nearest filtering keeps the sampled points near the top and bottom
// from blending the two rows.
TEST_F(BitmapToRenderGLTest, BitmapRowZeroEndsAtTheTopOfTheScreen) {
    test::StoredBitmap bitmap(2, 2, {RED, RED, BLUE, BLUE});
    BitmapToRender upload;
    upload.magFilter.setValue(GL_NEAREST);
    upload.appendInput(&bitmap);
    upload.execute();
    EXPECT_EQ(upload.outputSize(), (TextureSize{2, 2}));

    test::clearTo(0, 0, 0, 0);
    upload.render();
    test::Picture frame = test::readScreen(window());
    test::expectColor(frame.at(32, 2), {255, 0, 0, 255});
    test::expectColor(frame.at(32, 45), {0, 0, 255, 255});
}

TEST_F(BitmapToRenderGLTest, FiltersAndLevelsFollowTheMipmapSwitch) {
    struct Case {
        const char* name;
        int32_t mipmaps;
        GLint magFilter;
        GLint minFilter;
        GLint expectedMin;
    };
    const Case cases[] = {
        {"without mipmaps the magnification filter serves both", 0, GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST},
        {"with mipmaps the minification filter applies", 1, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST,
         GL_NEAREST_MIPMAP_NEAREST},
    };
    // Not a power of two, so GLU's own level 0 (scaled to 4 x 2) and the
    // exact one uploaded after it can be told apart.
    std::vector<Pixel> pixels;
    // Six distinct pixels, so any rescaling of level 0 would change at least one of them.
    for (int32_t i = 0; i < 6; ++i) pixels.push_back(Pixel{uint8_t(40 * i), uint8_t(200 - 30 * i), 7, 255});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StoredBitmap bitmap(3, 2, pixels);
        BitmapToRender upload;
        upload.mipmaps.setValue(c.mipmaps);
        upload.magFilter.setValue(c.magFilter);
        upload.minFilter.setValue(c.minFilter);
        upload.appendInput(&bitmap);
        upload.execute();

        EXPECT_EQ(textureParameter(upload.colorTexture(), GL_TEXTURE_MAG_FILTER), c.magFilter);
        EXPECT_EQ(textureParameter(upload.colorTexture(), GL_TEXTURE_MIN_FILTER), c.expectedMin);
        test::Picture level0 = test::readTexture(upload.colorTexture());
        ASSERT_EQ(level0.width, 3);
        ASSERT_EQ(level0.height, 2);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 3; ++x) {
                Pixel p = pixels[size_t(y * 3 + x)];
                // Tolerance 0: level 0 must hold the exact uploaded bytes.
                test::expectColor(level0.at(x, y), {p.r, p.g, p.b, p.a}, 0);
            }
        }
        // Level 1 exists only when mipmaps are on.
        EXPECT_EQ(levelWidth(upload.colorTexture(), 1) > 0, c.mipmaps != 0);
    }
}

// Filters are enumerants from the stream: one GL refuses keeps the texture's
// previous filter and leaves no error pending for whoever asks next.
TEST_F(BitmapToRenderGLTest, AFilterGlRefusesLeavesNoErrorBehind) {
    const std::vector<Pixel> pixels(4, Pixel{10, 20, 30, 255});
    struct Case {
        const char* name;
        int32_t mipmaps;
        GLint magFilter;
        GLint minFilter;
    };
    const Case cases[] = {
        {"magnification", 0, 50331648, GL_LINEAR},
        {"minification with mipmaps", 1, GL_LINEAR, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StoredBitmap bitmap(2, 2, pixels);
        BitmapToRender upload;
        upload.mipmaps.setValue(c.mipmaps);
        upload.magFilter.setValue(c.magFilter);
        upload.minFilter.setValue(c.minFilter);
        upload.appendInput(&bitmap);
        upload.execute();
        // Read straight after execute(): any error from the refused filter must already have been
        // taken off the queue.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The upload still produces a texture despite the refused filter.
        EXPECT_NE(upload.colorTexture(), 0u);
    }
}

TEST_F(BitmapToRenderGLTest, UnusableBitmapsLeaveAValidTexture) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        int32_t mipmaps;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0},
        {"empty with mipmaps", 0, 0, 1},
        {"wider than the driver allows", largest + 1, 1, 0},
        {"wider than the driver allows, with mipmaps", largest + 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StoredBitmap bitmap(c.width, c.height, RED);
        BitmapToRender upload;
        upload.mipmaps.setValue(c.mipmaps);
        upload.appendInput(&bitmap);
        upload.execute();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // outputSize reports the bitmap's own size even when that size cannot be uploaded as is.
        EXPECT_EQ(upload.outputSize(), (TextureSize{c.width, c.height}));
        EXPECT_NE(upload.colorTexture(), 0u);
        // Whatever level 0 holds stays within GL_MAX_TEXTURE_SIZE.
        EXPECT_LE(levelWidth(upload.colorTexture(), 0), largest);
    }
}

// A show's textures go with it, or a player that loads show after show (live
// reload, or the stream fuzzer) would keep every texture it ever uploaded.
TEST_F(BitmapToRenderGLTest, TheTextureGoesWithTheOperator) {
    test::StoredBitmap bitmap(2, 2, std::vector<Pixel>(4, Pixel{1, 2, 3, 255}));
    GLuint name = 0;
    {
        // The operator is destroyed at the closing brace, and its texture name must go with it.
        BitmapToRender upload;
        upload.appendInput(&bitmap);
        upload.execute();
        name = upload.colorTexture();
        ASSERT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(BitmapToRenderGLTest, LosingTheInputDropsTheTexture) {
    test::StoredBitmap bitmap(4, 4, RED);
    BitmapToRender upload;
    upload.appendInput(&bitmap);
    upload.execute();
    const uint32_t texture = upload.colorTexture();
    ASSERT_NE(texture, 0u);

    // Removing the only input and executing again releases the texture and resets the size to 0 x
    // 0.
    upload.inputs.removeAt(0);
    upload.execute();
    EXPECT_EQ(upload.colorTexture(), 0u);
    EXPECT_EQ(upload.outputSize(), (TextureSize{0, 0}));
    EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
}  // namespace tarnwick
