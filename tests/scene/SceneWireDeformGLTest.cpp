// The wire deform drawn for real along a straight path, and how often it
// fills its spline texture.
#include "scene/SceneWireDeform.h"

#include "ShaderNodeTestSupport.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

class SceneWireDeformGLTest : public test::HeadlessGL<64, 64> {};

// A unit-tall quad standing on the straight path from (0, 0, 0) to (0, 1, 0).
struct StraightSetup {
    test::QuadLeaf quad{-0.5f, 0, 0.5f, 1};
    test::StraightSpline path;
    SceneWireDeform wire;

    StraightSetup() {
        wire.mapAxis.setValue({0, 1, 0});
        wire.upAxis.setValue({0, 0, 1});
        wire.uStart.setValue(0);
        wire.uLength.setValue(1);
        wire.resolution.setValue(256);
        wire.splineValueRange.setValue({0, 1});
        wire.tangentStep.setValue(0.01f);
        wire.scale.setValue(1);
        wire.appendInput(&quad);
        wire.appendInput(&path);
    }
};

// The view spans x from -1 to 1 and y from -0.5 to 1.5: 32 pixels per unit.
void loadView() { test::loadOrtho(-1, 1, -0.5, 1.5); }

TEST_F(SceneWireDeformGLTest, AStraightPathLeavesTheSubtreeInPlace) {
    loadView();
    test::QuadLeaf plain(-0.5f, 0, 0.5f, 1);
    test::Coverage reference = test::drawScene(plain, 64, 64);
    ASSERT_EQ(reference.columns(), (test::Coverage::Span{16, 47}));
    ASSERT_EQ(reference.rows(), (test::Coverage::Span{16, 47}));

    StraightSetup setup;
    test::Coverage deformed = test::drawScene(setup.wire, 64, 64);
    EXPECT_EQ(deformed.columns(), reference.columns());
    EXPECT_EQ(deformed.rows(), reference.rows());
    EXPECT_EQ(deformed.count(), reference.count());
}

TEST_F(SceneWireDeformGLTest, ScaleAndTwistActAcrossThePath) {
    struct Case {
        const char* name;
        float scale, rotation;
        test::Coverage::Span columns;
    };
    const Case cases[] = {
        // Half as wide: x from -0.25 to 0.25.
        {"scale 0.5", 0.5f, 0, {24, 39}},
        // A quarter turn about the path turns the quad edge-on.
        {"twist 90 degrees", 1, 90, {-1, -1}},
    };
    loadView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StraightSetup setup;
        setup.wire.scale.setValue(c.scale);
        setup.wire.rotation.setValue(c.rotation);
        test::Coverage deformed = test::drawScene(setup.wire, 64, 64);
        EXPECT_EQ(deformed.columns(), c.columns);
    }
}

TEST_F(SceneWireDeformGLTest, FillsTheSplineTextureOnlyWhenTheSamplingChanges) {
    loadView();
    StraightSetup setup;
    test::UploadCounter counter;
    for (int frame = 0; frame < 3; ++frame) test::drawScene(setup.wire, 64, 64);
    EXPECT_EQ(counter.uploads(), 1);
    setup.wire.scale.setValue(0.5f);
    test::drawScene(setup.wire, 64, 64);
    EXPECT_EQ(counter.uploads(), 1) << "a uniform changed, the samples did not";
    setup.wire.resolution.setValue(128);
    test::drawScene(setup.wire, 64, 64);
    EXPECT_EQ(counter.uploads(), 2);
    setup.path.invalidate();
    test::drawScene(setup.wire, 64, 64);
    EXPECT_EQ(counter.uploads(), 3);
}

// Notes the program current when each pass reaches it.
class PassLog final : public SceneOperator {
public:
    TARNWICK_OPERATOR(-103, PassLog)
    void compute() override {}
    void draw(ScenePass& pass) override {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        programs[pass.pass] = program;
    }
    GLint programs[2] = {-1, -1};
};

TEST_F(SceneWireDeformGLTest, TheLightingPassDrawsTheChildUndeformed) {
    PassLog log;
    test::StraightSpline path;
    SceneWireDeform wire;
    wire.resolution.setValue(4);
    wire.splineValueRange.setValue({0, 1});
    wire.appendInput(&log);
    wire.appendInput(&path);
    test::drawScene(wire, 64, 64);
    EXPECT_EQ(log.programs[0], 0);
    EXPECT_NE(log.programs[1], 0);
}

}  // namespace
}  // namespace tarnwick
