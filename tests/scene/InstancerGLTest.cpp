// Drawing instances for real: two squares pushed along x leave trails that
// fade from the near colour at the square to the far colour at their end.
#include "scene/Instancer.h"

#include "physics/ForceFields.h"
#include "platform/gl/GlFunctions.h"
#include "scene/CompositionNodes.h"
#include "support/HeadlessGL.h"

#include "InstanceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick {
namespace {

constexpr int32_t PICTURE_SIZE = 64;
// The view spans x from -1 to 7 and y from -4 to 4: 8 pixels a unit.
constexpr float VIEW_LEFT = -1, VIEW_RIGHT = 7, VIEW_BOTTOM = -4, VIEW_TOP = 4;

struct PixelRgba {
    uint8_t r, g, b, a;
};

class InstancerGLTest : public test::HeadlessGL<PICTURE_SIZE, PICTURE_SIZE> {
protected:
    std::vector<PixelRgba> readPicture() {
        std::vector<PixelRgba> pixels(PICTURE_SIZE * PICTURE_SIZE);
        gl.ReadPixels(0, 0, PICTURE_SIZE, PICTURE_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

// Column of the leftmost and rightmost pixels that pass, -1 when none does.
template <typename Test>
std::pair<int, int> trailColumnsWhere(const std::vector<PixelRgba>& pixels, Test test) {
    int leftmost = -1, rightmost = -1;
    for (int i = 0; i < PICTURE_SIZE * PICTURE_SIZE; ++i) {
        if (!test(pixels[size_t(i)])) continue;
        int x = i % PICTURE_SIZE;
        if (leftmost < 0 || x < leftmost) leftmost = x;
        rightmost = std::max(rightmost, x);
    }
    return {leftmost, rightmost};
}

TEST_F(InstancerGLTest, TrailsRunFromTheNearColorAtTheInstanceToTheFarColorBehindIt) {
    struct Case {
        const char* name;
        int32_t trailLength;
    };
    for (const Case& c : {Case{"eight slices", 8}, Case{"no trail", 0}}) {
        SCOPED_TRACE(c.name);
        auto mesh = test::squareMesh(0.3f, {0, 0, 255, 255});
        test::BareMeshNode upperLeaf{*mesh}, lowerLeaf{*mesh};
        SceneTransform upper, lower;
        upper.appendInput(&upperLeaf);
        upper.translation.setValue({0, 1, 0});
        upper.scale.setValue({1, 1, 1});
        lower.appendInput(&lowerLeaf);
        lower.translation.setValue({0, -1, 0});
        lower.scale.setValue({1, 1, 1});
        SceneAdd scene;
        scene.appendInput(&upper);
        scene.appendInput(&lower);
        PointEmitter emitter;
        ConstantForce push;
        push.forceVector.setValue({10, 0, 0});
        test::SimulatedShow show(scene, emitter, push, 0);
        Instancer& instancer = show.instancer;
        instancer.trailLength.setValue(c.trailLength);
        instancer.trailInterval.setValue(0.05f);
        instancer.trailColor.setValue({255, 0, 0, 255});
        instancer.trailFarColor.setValue({0, 255, 0, 255});

        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(VIEW_LEFT, VIEW_RIGHT, VIEW_BOTTOM, VIEW_TOP, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ClearColor(0, 0, 0, 1);
        // A second at 60 frames a second; the squares end near x = 4.75.
        for (int frame = 0; frame <= 60; ++frame) {
            gl.Clear(GL_COLOR_BUFFER_BIT);
            show.physics.currentTime.setValue(float(frame) / 60.0f);
            ScenePass pass{1, 0};
            show.physics.draw(pass);
        }
        std::vector<PixelRgba> picture = readPicture();

        // The trail starts at the square and covers it: find the square from
        // its placement.
        float squareX = instancer.record(0).matrix.m[12];
        EXPECT_NEAR(squareX, 4.75f, 0.2f);
        auto column = [](float x) { return int((x - VIEW_LEFT) / (VIEW_RIGHT - VIEW_LEFT) * float(PICTURE_SIZE)); };
        int squareLeft = column(squareX - 0.3f), squareRight = column(squareX + 0.3f);
        auto nearColor = trailColumnsWhere(picture, [](PixelRgba p) { return p.r > 150 && p.g < 110 && p.b < 50; });
        auto farColor = trailColumnsWhere(picture, [](PixelRgba p) { return p.g > 150 && p.r < 110 && p.b < 50; });
        if (c.trailLength == 0) {
            EXPECT_EQ(nearColor.first, -1);
            EXPECT_EQ(farColor.first, -1);
            continue;
        }
        ASSERT_GE(nearColor.first, 0) << "no near colour in the picture";
        ASSERT_GE(farColor.first, 0) << "no far colour in the picture";
        // Behind the square (left of it), the far colour furthest away.
        EXPECT_LE(nearColor.second, squareRight);
        EXPECT_GE(nearColor.second, squareLeft);
        EXPECT_LT(farColor.first, nearColor.first);
        EXPECT_LT(farColor.second, squareLeft);
    }
}

// A mesh generator asked for no faces gives instances with nothing to draw;
// their trails have empty history rows, which must not be read.
TEST_F(InstancerGLTest, TrailsOfAnEmptyMeshDrawNothing) {
    SimpleMesh empty;
    test::BareMeshNode leaf{empty};
    PointEmitter emitter;
    emitter.rate.setValue(10);
    emitter.lifetime.setValue(2);
    emitter.capacity.setValue(8);
    ConstantForce push;
    push.forceVector.setValue({10, 0, 0});
    test::SimulatedShow show(leaf, emitter, push, 0);
    show.instancer.trailLength.setValue(16);
    show.instancer.trailInterval.setValue(0.05f);
    show.instancer.trailColor.setValue({255, 0, 0, 255});
    gl.ClearColor(0, 0, 0, 1);
    for (int frame = 0; frame <= 30; ++frame) {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        show.physics.currentTime.setValue(float(frame) / 30.0f);
        ScenePass pass{1, 0};
        show.physics.draw(pass);
    }
    auto lit = trailColumnsWhere(readPicture(), [](PixelRgba p) { return p.r > 0 || p.g > 0 || p.b > 0; });
    EXPECT_EQ(lit.first, -1);
}

}  // namespace
}  // namespace tarnwick
