// What the render tests share: a GL fixture with a render context of its own
// for every suite, and helpers to read pictures back from GL.
#pragma once

#include "bitmap/Bitmap.h"
#include "bitmap/StoredBitmap.h"
#include "render/BitmapToRender.h"
#include "render/RenderContext.h"
#include "render/RenderOperator.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarnwick::test {

constexpr Pixel RED{255, 0, 0, 255};
constexpr Pixel BLUE{0, 0, 255, 255};

// Each suite opens its own GL context with a render context for it, current
// in every test, whose screen is WIDTH x HEIGHT when a test starts.
template <int32_t WIDTH, int32_t HEIGHT>
class RenderGL : public HeadlessGL<WIDTH, HEIGHT> {
    using Base = HeadlessGL<WIDTH, HEIGHT>;

protected:
    static void SetUpTestSuite() {
        Base::SetUpTestSuite();
        if (Base::hasWindow()) render().emplace(Base::window().context(), TextureSize{WIDTH, HEIGHT});
    }
    static void TearDownTestSuite() {
        render().reset();
        Base::TearDownTestSuite();
    }
    void SetUp() override {
        Base::SetUp();
        if (!render()) return;
        render()->makeCurrent();
        render()->screenSize = {WIDTH, HEIGHT};
    }
    // Tests leave their targets bound; the next one starts on the screen.
    void TearDown() override {
        if (Base::hasWindow()) {
            this->gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            this->gl.Viewport(0, 0, WIDTH, HEIGHT);
        }
        Base::TearDown();
    }

    static RenderContext& renderContext() { return *render(); }

private:
    static std::optional<RenderContext>& render() {
        static std::optional<RenderContext> context;
        return context;
    }
};

struct Rgba {
    int32_t r, g, b, a;
};

// RGBA bytes of a whole picture with one accessor for both row orders.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;
    bool topRowFirst = true;

    // (x, y) counted from the top-left corner.
    Rgba at(int32_t x, int32_t y) const {
        int32_t row = topRowFirst ? y : height - 1 - y;
        const uint8_t* p = bytes.data() + (size_t(row) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Level 0 of a texture, as GL stores it (bottom row first).
inline Picture readTexture(uint32_t texture) {
    Picture picture;
    picture.topRowFirst = false;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &picture.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &picture.height);
    picture.bytes.resize(size_t(picture.width) * size_t(picture.height) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.bytes.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return picture;
}

inline Picture readScreen(const AppWindow& window) {
    return {window.width(), window.height(), window.readFrame(), true};
}

inline void clearTo(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
}

inline void expectColor(Rgba actual, Rgba expected, int32_t tolerance = 1) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A bitmap as a GL picture, for effects to read: with GL_NEAREST every texel
// centre reads back exactly what the bitmap holds.
struct BitmapPicture {
    BitmapPicture(int32_t width, int32_t height, const std::function<Pixel(int32_t x, int32_t y)>& pixelAt,
                  GLint filter = GL_NEAREST)
        : bitmap(width, height, pixelAt) {
        texture.magFilter.setValue(filter);
        texture.appendInput(&bitmap);
    }
    BitmapPicture(int32_t width, int32_t height, Pixel fill)
        : BitmapPicture(width, height, [fill](int32_t, int32_t) { return fill; }) {}

    StoredBitmap bitmap;
    BitmapToRender texture;
};

// Executes an effect whose inputs are linked and reads back the texture it
// drew; an empty picture when it outputs nothing.
inline Picture drawEffect(RenderOperator& effect) {
    effect.execute();
    const uint32_t texture = effect.colorTexture();
    return texture != 0 ? readTexture(texture) : Picture{};
}

// A render operator that only reports a size, for layers to scale by.
class SizedPicture final : public RenderOperator {
public:
    SizedPicture(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }
    int32_t typeId() const override { return -1; }
};

}  // namespace tarnwick::test
