/*
 * Tests RenderTexture and its pool under a real GL context: how acquire shares textures by size,
 * how endFrame and the byte budget delete released textures, how configure switches between plain
 * and multisampled storage, and how each RenderContext owns a pool. A lease hands its texture back
 * when it is reset, reassigned or destroyed; the pool may then give that texture out again with
 * its pixels kept, or delete it. Drawing always goes through bind(), then resolve(), which returns
 * to framebuffer 0 when no target is current.
 */
#include "render/RenderTexture.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarnwick {
namespace {

using test::Rgba;

class RenderTextureGLTest : public test::RenderGL<64, 48> {};

// Starts at -1 so that a failed query cannot pass for the screen's 0.
GLint framebufferBinding() {
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    return bound;
}

// Resolve comes after the clear because that is the step the tests rely on to make the painted
// colour readable through colorTexture(), also for a multisampled texture.
void paint(RenderTexture& texture, float r, float g, float b) {
    texture.bind();
    test::clearTo(r, g, b, 1);
    texture.resolve();
}

TEST_F(RenderTextureGLTest, ThePoolSharesTexturesBySizeAndKeepsReleasedContents) {
    RenderTexturePool& pool = renderContext().pool;
    RenderTextureLease first = pool.acquire({32, 16}, false);
    RenderTextureLease second = pool.acquire({32, 16}, true);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get()) << "a held texture is not handed out twice";
    EXPECT_TRUE(first->isLeased());
    EXPECT_TRUE(second->isLeased());

    paint(*first, 1, 0, 0);
    EXPECT_EQ(framebufferBinding(), 0) << "with no target current, resolving returns to the screen";
    RenderTexture* released = first.get();
    // Assigning an empty lease releases the old one, the same as letting it go out of scope.
    first = RenderTextureLease();
    EXPECT_FALSE(released->isLeased()) << "the lease gave it back when it went";

    // The depth wish is not compared: the free texture without depth serves.
    RenderTextureLease again = pool.acquire({32, 16}, true);
    EXPECT_EQ(again.get(), released);
    EXPECT_FALSE(again->hasDepth());
    EXPECT_TRUE(again->isLeased());
    // The red painted before the release is still there: the pool does not clear a texture it
    // hands out again.
    test::expectColor(test::readTexture(again->colorTexture()).at(5, 5), {255, 0, 0, 255});

    // A transposed size is a different size: 16 x 32 does not match the free 32 x 16 texture.
    RenderTextureLease otherSize = pool.acquire({16, 32}, false);
    EXPECT_NE(otherSize.get(), released);
    EXPECT_NE(otherSize.get(), second.get());

    const GLint largest = window().context().limits.maxTextureSize;
    // A zero side, or a side beyond the driver's maximum texture size, gives an empty lease
    // instead of a texture.
    EXPECT_FALSE(pool.acquire({0, 16}, false));
    EXPECT_FALSE(pool.acquire({largest + 1, 1}, false));
}

// A target whose size changes every frame asks for a new texture each
// time; the released ones may not pile up (they did, hundreds of megabytes a
// minute), while a texture still held, or released and soon wanted again,
// stays.
TEST_F(RenderTextureGLTest, ThePoolDeletesReleasedTexturesNoFrameAskedForLately) {
    RenderTexturePool& pool = renderContext().pool;
    // Enough empty frames for earlier releases to be dropped, so before counts only what survives.
    for (int32_t i = 0; i < int32_t(RenderTexturePool::KEEP_FRAMES) + 1; ++i) pool.endFrame();
    const size_t before = pool.textures().size();

    RenderTextureLease held = pool.acquire({20, 20}, false);
    // The temporary lease is released at the end of this statement; only the raw pointer is kept,
    // to check whether the pool hands the same texture back.
    RenderTexture* soonAgain = pool.acquire({21, 21}, false).get();
    const GLuint heldName = held->colorTexture();
    const GLuint soonAgainName = soonAgain->colorTexture();
    constexpr int32_t FRAMES = 300;
    for (int32_t frame = 0; frame < FRAMES; ++frame) {
        // The width is new every frame (100, 101, ... 399), so no released texture fits and each
        // frame adds one.
        ASSERT_TRUE(pool.acquire({100 + frame, 30}, false));
        // Asked for every 40 frames; the test expects this to fall within the time the pool keeps
        // a released texture, so the same texture returns instead of a new one.
        if (frame % 40 == 0) {
            EXPECT_EQ(pool.acquire({21, 21}, false).get(), soonAgain) << "frame " << frame;
        }
        pool.endFrame();
        // The bound allows what was there before, the held and soon-again textures, and at most
        // KEEP_FRAMES + 1 of the per-frame ones.
        ASSERT_LE(pool.textures().size(), before + 2 + RenderTexturePool::KEEP_FRAMES + 1) << "frame " << frame;
    }
    EXPECT_TRUE(glIsTexture(heldName)) << "a held texture is never deleted";
    EXPECT_TRUE(held->isLeased());
    EXPECT_TRUE(glIsTexture(soonAgainName));
    // After KEEP_FRAMES + 1 frames without a request, soonAgain is deleted and only the held
    // texture is left beyond before.
    for (int32_t i = 0; i < int32_t(RenderTexturePool::KEEP_FRAMES) + 1; ++i) pool.endFrame();
    EXPECT_FALSE(glIsTexture(soonAgainName)) << "unasked for longer than the pool keeps textures";
    EXPECT_EQ(pool.textures().size(), before + 1);
}

// As many 2048 x 2048 textures with depth (32 MiB each) as the budget holds
// are handed out; one more is refused while they are held, and a released
// one is deleted to make room for another size. Multisampled buffers that
// would break the budget are not made: the texture stays single-sampled.
TEST_F(RenderTextureGLTest, ThePoolKeepsItsTexturesWithinItsBudget) {
    RenderTexturePool& pool = renderContext().pool;
    // Deleting every released texture makes the budget count from zero; the assertion then
    // requires that nothing is still held.
    pool.deleteReleased();
    ASSERT_TRUE(pool.textures().empty()) << "the suite holds no texture between tests";
    // 2048 x 2048 texels at 8 bytes each, colour and depth, is 32 MiB.
    const int64_t perTexture = int64_t(2048) * 2048 * 8;
    // Integer division: the number of whole textures that fit in MAX_BYTES.
    const int64_t fitting = RenderTexturePool::MAX_BYTES / perTexture;
    ASSERT_GE(fitting, 2);

    std::vector<RenderTextureLease> held;
    for (int64_t i = 0; i < fitting; ++i) {
        held.push_back(pool.acquire({2048, 2048}, true));
        ASSERT_TRUE(held.back()) << "texture " << i;
    }
    // With all of them held, one more would go past MAX_BYTES, so acquire gives an empty lease.
    EXPECT_FALSE(pool.acquire({2048, 2048}, true));

    const GLuint releasedName = held.back()->colorTexture();
    held.pop_back();
    // 4096 x 1024 costs the same bytes as 2048 x 2048 but is another size; it can only fit if the
    // released texture is deleted.
    held.push_back(pool.acquire({4096, 1024}, true));
    RenderTexture* otherSize = held.back().get();
    ASSERT_NE(otherSize, nullptr);
    EXPECT_FALSE(glIsTexture(releasedName)) << "the released texture made room";

    // With every byte of the budget taken, four samples cannot be added.
    ASSERT_GE(window().context().limits.maxSamples, 4) << "llvmpipe offers 4 samples";
    // Configuring through the pool checks the budget, so the request for samples is refused and
    // the texture keeps its plain size.
    pool.configure(*otherSize, 4, true);
    EXPECT_FALSE(otherSize->isMultisampled());
    EXPECT_EQ(otherSize->bytes(), perTexture);
    // Half the textures released, they can.
    for (size_t i = 0; i + 1 < held.size(); i += 2) held[i].reset();
    pool.configure(*otherSize, 4, true);
    EXPECT_TRUE(otherSize->isMultisampled());
    // The plain texture's 8 bytes per texel plus 4 samples of 8 bytes each: 8 + 32 = 40, five
    // times perTexture.
    EXPECT_EQ(otherSize->bytes(), perTexture * 5);

    // Releasing and deleting everything leaves the pool empty, which the start of this test
    // requires.
    held.clear();
    pool.deleteReleased();
}

TEST_F(RenderTextureGLTest, ConfigureRebuildsOnlyOnChangeAndFiltersByPath) {
    struct Case {
        const char* name;
        bool support;
        int32_t samples;
        bool linearFilter;
        GLint filter;
    };
    const bool support = window().context().limits.multisampleSupported;
    const Case cases[] = {
        {"plain filters linearly whatever the flag", support, 0, false, GL_LINEAR},
        {"multisampled, linear", support, 4, true, GL_LINEAR},
        {"multisampled, nearest", support, 4, false, support ? GL_NEAREST : GL_LINEAR},
        {"samples without driver support stay plain", false, 4, false, GL_LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built outside the pool; the third argument says whether multisampling may be used.
        RenderTexture texture({8, 8}, true, c.support);
        paint(texture, 0, 1, 0);
        // configure(0, true) on a texture that is already plain keeps its contents: the green is
        // still read back, so nothing was rebuilt.
        texture.configure(0, true);
        test::expectColor(test::readTexture(texture.colorTexture()).at(1, 1), {0, 255, 0, 255});

        // samples() reports the requested count even without driver support; the filter is linear
        // except for a multisampled texture asked not to filter linearly on a driver that supports
        // it.
        texture.configure(c.samples, c.linearFilter);
        EXPECT_EQ(texture.samples(), c.samples);
        GLint magnification = 0;
        GLint minification = 0;
        // The texture is bound only to query its filters, then unbound.
        glBindTexture(GL_TEXTURE_2D, texture.colorTexture());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(magnification, c.filter);
        EXPECT_EQ(minification, c.filter);

        // Painting again after reconfiguring shows that the new storage is drawn into and
        // resolved.
        paint(texture, 0, 0, 1);
        EXPECT_EQ(framebufferBinding(), 0);
        test::expectColor(test::readTexture(texture.colorTexture()).at(1, 1), {0, 0, 255, 255});
    }
}

// A white triangle below the diagonal on black, drawn through the texture.
test::Picture drawTriangle(RenderTexture& texture) {
    texture.bind();
    test::clearTo(0, 0, 0, 1);
    // The saved bits restore texturing, depth testing and the current colour after the triangle is
    // drawn.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(-0.9f, 1);
    glEnd();
    glPopAttrib();
    // Resolve before reading, so a multisampled texture shows its samples in the colour texture.
    texture.resolve();
    return test::readTexture(texture.colorTexture());
}

TEST_F(RenderTextureGLTest, AMultisampledResolveShowsThePlainPictureWithSmoothedEdges) {
    constexpr int32_t SIZE = 40;
    RenderTexturePool& pool = renderContext().pool;
    RenderTextureLease plain = pool.acquire({SIZE, SIZE}, true);
    RenderTextureLease smooth = pool.acquire({SIZE, SIZE}, true);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(smooth);
    plain->configure(0, true);
    smooth->configure(4, true);

    test::Picture expected = drawTriangle(*plain);
    test::Picture actual = drawTriangle(*smooth);
    int32_t differing = 0;
    int32_t partial = 0;
    for (int32_t y = 0; y < SIZE; ++y) {
        for (int32_t x = 0; x < SIZE; ++x) {
            Rgba a = actual.at(x, y);
            // A red difference above 8 counts as differing; red between 16 and 239 counts as
            // partial edge coverage.
            if (std::abs(a.r - expected.at(x, y).r) > 8) ++differing;
            if (a.r > 16 && a.r < 239) ++partial;
        }
    }
    // Only pixels on the long edge may differ, at most two per row.
    EXPECT_LE(differing, 2 * SIZE);
    // at() counts rows from the top, so this probe is near the bottom-left, inside the triangle,
    // and the next one is near the top-right, outside it.
    test::expectColor(actual.at(2, SIZE - 2), {255, 255, 255, 255});
    test::expectColor(actual.at(SIZE - 2, 2), {0, 0, 0, 255});
    // Without driver support the smooth texture stays plain, so no partial pixels are expected.
    if (window().context().limits.multisampleSupported) {
        EXPECT_GE(partial, SIZE / 2) << "the edge should be smoothed";
    }
    EXPECT_EQ(framebufferBinding(), 0);
}

// Two render contexts, one after the other, on the same GL context: the
// second starts with an empty pool and no target, and deletes its textures
// when it goes.
TEST_F(RenderTextureGLTest, EachRenderContextHasItsOwnPoolAndTarget) {
    RenderTextureLease suiteTexture = renderContext().pool.acquire({12, 12}, false);
    ASSERT_TRUE(suiteTexture);
    GLuint ownName = 0;
    {
        // Constructing the context makes it current, as the next line checks; its destruction
        // leaves no context current, so the suite's context is made current again afterwards.
        RenderContext own(window().context(), {30, 20});
        EXPECT_EQ(&RenderContext::current(), &own);
        EXPECT_EQ(own.currentTarget.target(), nullptr);
        EXPECT_EQ(own.currentTarget.currentSize(), (TextureSize{30, 20}));
        RenderTextureLease ownTexture = own.pool.acquire({12, 12}, false);
        ASSERT_TRUE(ownTexture);
        EXPECT_NE(ownTexture.get(), suiteTexture.get()) << "the suite's texture is held, but in another pool";
        // The new pool counts only its own texture, not the suite's.
        EXPECT_EQ(own.pool.textures().size(), 1u);
        ownName = ownTexture->colorTexture();
        EXPECT_TRUE(glIsTexture(ownName));
    }
    EXPECT_FALSE(RenderContext::hasCurrent());
    EXPECT_FALSE(glIsTexture(ownName)) << "a render context deletes its textures when it goes";
    renderContext().makeCurrent();
    EXPECT_TRUE(glIsTexture(suiteTexture->colorTexture()));
}

}  // namespace
}  // namespace tarnwick
