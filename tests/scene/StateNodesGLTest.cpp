// Tests of the light, material, fog, draw-style and depth-buffer nodes drawn
// for real: pixel colours worked out from GL's fixed-function formulas, the
// state each node leaves behind, and stream enumerants GL refuses.
#include "scene/StateNodes.h"

#include "SceneTestSupport.h"
#include "scene/CompositionNodes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace tarnwick {
namespace {

using test::Rgb;

constexpr Color WHITE_BYTES = {255, 255, 255, 255};
constexpr Color BLACK_BYTES = {0, 0, 0, 255};

// A camera over a lit square: a light at (0, 0, lightDistance) in front of
// the square, which sits at the origin under a Material and a turn about y.
struct LitSquare {
    explicit LitSquare(float lightDistance, Color vertexColor = WHITE_BYTES) {
        test::addSquare(square.source.mesh, 1, vertexColor);
        lightPlace.translation.setValue({0, 0, lightDistance});
        lightPlace.scale.setValue({1, 1, 1});
        lightPlace.appendInput(&light);
        light.diffuse.setValue(WHITE_BYTES);
        light.intensity.setValue({0, 1, 0});
        light.attenuation.setValue({1, 0, 0});
        light.enabled.setValue(1);
        turn.scale.setValue({1, 1, 1});
        turn.appendInput(&square.leaf);
        material.ambient.setValue(BLACK_BYTES);
        material.diffuse.setValue(WHITE_BYTES);
        material.specular.setValue(BLACK_BYTES);
        material.emission.setValue(BLACK_BYTES);
        material.appendInput(&turn);
        both.appendInput(&lightPlace);
        both.appendInput(&material);
        test::frameOrigin(camera);
        camera.appendInput(&both);
    }

    // Lights stay taken until the caller restores the lighting state, as the
    // playback loop does after each clip.
    Rgb drawCentre() {
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
        test::drawScene(camera);
        glPopAttrib();
        return test::pixelAt(32, 32);
    }

    test::MeshLeaf square;
    PointLight light;
    SceneTransform lightPlace;
    SceneTransform turn;
    Material material;
    SceneAdd both;
    Camera camera;
};

class StateNodesGLTest : public test::SceneGL<> {};

// Diffuse = light diffuse × material diffuse × max(N · L, 0) / attenuation;
// no ambient (the material's is black) and no specular. The light is 100
// units away, so N · L is 0.99997 at each corner of the square facing it.
TEST_F(StateNodesGLTest, DiffuseLightFollowsTheCosineOfTheAngleToTheLight) {
    struct Case {
        const char* name;
        float turn;
        Rgb expected;
    };
    const Case cases[] = {
        // 0.8 × 255 × 0.99997.
        {"facing the light", 0, {204, 204, 204}},
        // N · L is 0.4978 and 0.5022 at the two edges: 0.8 × 255 × 0.5.
        {"turned 60 degrees", 1.0471976f, {102, 102, 102}},
        // Facing away: N · L < 0, nothing but the black ambient.
        {"turned away", 3.1415927f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LitSquare scene(100);
        scene.light.intensity.setValue({0, 0.8f, 0});
        scene.turn.rotation.setValue({0, c.turn, 0});
        EXPECT_TRUE(test::near(scene.drawCentre(), c.expected));
    }
}

// The light 4 units in front: every corner is d = √16.5 = 4.06202 away with
// N · L = 4 / d = 0.98473, so the colour is 255 × 0.98473 / (c + l d + q d²).
TEST_F(StateNodesGLTest, AttenuationDividesByConstantLinearAndQuadraticTerms) {
    struct Case {
        const char* name;
        Vec3 attenuation;
        int expected;
    };
    const Case cases[] = {
        {"none", {1, 0, 0}, 251},
        {"constant 2", {2, 0, 0}, 126},
        {"linear 0.5", {0, 0.5f, 0}, 124},
        {"constant 1 and linear 0.25", {1, 0.25f, 0}, 125},
        {"quadratic 0.25", {0, 0, 0.25f}, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LitSquare scene(4);
        scene.light.attenuation.setValue(c.attenuation);
        EXPECT_TRUE(test::near(scene.drawCentre(), {c.expected, c.expected, c.expected}));
    }
}

TEST_F(StateNodesGLTest, MaterialEmissionAndColorMaterial) {
    struct Case {
        const char* name;
        Color lightDiffuse;
        Color materialDiffuse;
        Color emission;
        int32_t colorMaterial;
        Rgb expected;
    };
    const Color red = {255, 0, 0, 255};
    const Color blue = {0, 0, 255, 255};
    const Case cases[] = {
        // Nothing reaches the square but its own glow.
        {"emission alone", BLACK_BYTES, WHITE_BYTES, {255, 128, 64, 255}, 0, {255, 128, 64}},
        // The red vertex colour is ignored while lighting is on.
        {"colour material off", WHITE_BYTES, blue, BLACK_BYTES, 0, {0, 0, 255}},
        // The red vertex colour replaces the blue diffuse reflectance.
        {"colour material on", WHITE_BYTES, blue, BLACK_BYTES, 1, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LitSquare scene(100, red);
        scene.light.diffuse.setValue(c.lightDiffuse);
        scene.material.diffuse.setValue(c.materialDiffuse);
        scene.material.emission.setValue(c.emission);
        scene.material.colorMaterial.setValue(c.colorMaterial);
        EXPECT_TRUE(test::near(scene.drawCentre(), c.expected));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    }
}

TEST_F(StateNodesGLTest, LightsTakeTheFreeSlotsInWalkOrderAndStopAtEight) {
    // Ten lights at the origin, told apart by their diffuse intensity.
    PointLight lights[10];
    SceneAdd all;
    for (int k = 0; k < 10; ++k) {
        lights[k].enabled.setValue(1);
        lights[k].diffuse.setValue({255, 255, 255, 51});
        lights[k].intensity.setValue({0, 0.01f * float(k + 1), 0});
        all.appendInput(&lights[k]);
    }
    // A disabled light takes no slot: lights[2] gets GL_LIGHT2.
    lights[1].enabled.setValue(0);
    glEnable(GL_LIGHT1);

    ScenePass lighting;
    all.draw(lighting);

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i));
        GLfloat diffuse[4] = {};
        glGetLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
        // GL_LIGHT1 was taken before the walk and keeps its default black;
        // light k took GL_LIGHTk, and the ninth and tenth changed nothing.
        // Alpha is 51 / 255, not scaled by the intensity.
        EXPECT_FLOAT_EQ(diffuse[0], i == 1 ? 0.0f : 0.01f * float(i + 1));
        EXPECT_FLOAT_EQ(diffuse[3], i == 1 ? 1.0f : 0.2f);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(StateNodesGLTest, ADisabledLightLeavesLightingOffAndDrawsItsChildren) {
    test::MeshLeaf square;
    test::addSquare(square.source.mesh, 1, {0, 255, 0, 255});
    PointLight light;
    light.appendInput(&square.leaf);
    Camera camera;
    test::frameOrigin(camera);
    camera.appendInput(&light);

    test::drawScene(camera);

    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(test::pixelAt(32, 32), (Rgb{0, 255, 0}));
}

// An unlit white square 5 units from the eye fogged towards blue:
// f = (end - 5) / (end - start) linearly, e^(-density × 5) exponentially;
// colour = f × white + (1 - f) × blue.
TEST_F(StateNodesGLTest, FogBlendsTowardsItsColorWithEyeDistance) {
    struct Case {
        const char* name;
        int32_t mode;
        float density, start, end;
        Rgb expected;
    };
    const Case cases[] = {
        {"linear at the start", GL_LINEAR, 0, 5, 7, {255, 255, 255}},
        {"linear in the middle", GL_LINEAR, 0, 3, 7, {128, 128, 255}},
        {"linear at the end", GL_LINEAR, 0, 3, 5, {0, 0, 255}},
        // f = e^-1 = 0.36788: 93.8.
        {"exponential", GL_EXP, 0.2f, 0, 0, {94, 94, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MeshLeaf square;
        test::addSquare(square.source.mesh, 1, WHITE_BYTES);
        Fog fog;
        fog.mode.setValue(c.mode);
        fog.color.setValue({0, 0, 255, 255});
        fog.density.setValue(c.density);
        fog.start.setValue(c.start);
        fog.end.setValue(c.end);
        fog.appendInput(&square.leaf);
        Camera camera;
        test::frameOrigin(camera);
        camera.appendInput(&fog);

        test::drawScene(camera);

        EXPECT_TRUE(test::near(test::pixelAt(32, 32), c.expected));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
    }
}

enum class Look { Hidden, Corners, Outline, Filled };

const char* lookName(Look look) {
    switch (look) {
    case Look::Hidden: return "hidden";
    case Look::Corners: return "corners";
    case Look::Outline: return "outline";
    case Look::Filled: return "filled";
    }
    return "?";
}

// How the square centred on column centreX was drawn, from its lit pixels:
// none, at most its four corners, an outline around an unlit centre, or
// filled.
Look lookOfSquare(int32_t centreX) {
    int lit = 0;
    for (int32_t y = 0; y < test::SCENE_SIZE; ++y) {
        for (int32_t x = centreX - 14; x <= centreX + 14; ++x) lit += test::isLit(test::pixelAt(x, y));
    }
    if (lit == 0) return Look::Hidden;
    if (lit <= 4) return Look::Corners;
    return test::isLit(test::pixelAt(centreX, 32)) ? Look::Filled : Look::Outline;
}

// A square facing the viewer on the left (x = -1, columns 9 to 29) and one
// facing away on the right (x = 1, columns 35 to 55).
TEST_F(StateNodesGLTest, DrawStyleCullsAndOutlinesTheFacesItsModeNames) {
    struct Case {
        const char* name;
        int32_t cullMode, polygonMode;
        Look front, back;
    };
    const Case cases[] = {
        {"cull back, filled", 0, 2, Look::Filled, Look::Hidden},
        {"cull front, filled", 1, 2, Look::Hidden, Look::Filled},
        {"no culling, filled", 2, 2, Look::Filled, Look::Filled},
        {"cull mode 7 acts as 0", 7, 5, Look::Filled, Look::Hidden},
        {"cull back, front outlined", 0, 1, Look::Outline, Look::Hidden},
        {"cull back, front corners", 0, 0, Look::Corners, Look::Hidden},
        {"cull front, back outlined", 1, 1, Look::Hidden, Look::Outline},
        {"no culling, both outlined", 2, 1, Look::Outline, Look::Outline},
        {"no culling, both corners", 2, 0, Look::Corners, Look::Corners},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MeshLeaf squares;
        test::addSquare(squares.source.mesh, 1.6f, WHITE_BYTES, false, {}, {-1, 0});
        test::addSquare(squares.source.mesh, 1.6f, WHITE_BYTES, true, {}, {1, 0});
        DrawStyle style;
        style.cullMode.setValue(c.cullMode);
        style.polygonMode.setValue(c.polygonMode);
        style.alphaFunc.setValue(GL_ALWAYS);
        style.appendInput(&squares.leaf);
        Camera camera;
        test::frameOrigin(camera);
        camera.appendInput(&style);

        test::drawScene(camera);

        EXPECT_STREQ(lookName(lookOfSquare(19)), lookName(c.front));
        EXPECT_STREQ(lookName(lookOfSquare(44)), lookName(c.back));
    }
}

TEST_F(StateNodesGLTest, DrawStyleAlphaTestDropsFragmentsThatFailTheComparison) {
    struct Case {
        const char* name;
        int32_t alphaTest, alphaFunc;
        uint8_t alpha;
        bool shown;
    };
    const Case cases[] = {
        {"alpha 100/255 not greater than 0.5", 1, GL_GREATER, 100, false},
        {"alpha 200/255 greater than 0.5", 1, GL_GREATER, 200, true},
        {"alpha 100/255 less than 0.5", 1, GL_LESS, 100, true},
        {"test off", 0, GL_GREATER, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MeshLeaf square;
        test::addSquare(square.source.mesh, 1, {255, 255, 255, c.alpha});
        DrawStyle style;
        style.cullMode.setValue(2);
        style.polygonMode.setValue(2);
        style.alphaTest.setValue(c.alphaTest);
        style.alphaFunc.setValue(c.alphaFunc);
        style.alphaReference.setValue(0.5f);
        style.appendInput(&square.leaf);
        Camera camera;
        test::frameOrigin(camera);
        camera.appendInput(&style);

        test::drawScene(camera);

        EXPECT_EQ(test::isLit(test::pixelAt(32, 32)), c.shown);
    }
}

// A red square 4 units from the eye is drawn first, then a green one 5 units
// away, over a depth buffer cleared to 1 with the test and writes on before
// the node.
TEST_F(StateNodesGLTest, ZBufferDepthModesDecideWhichOfTwoSquaresShows) {
    struct Case {
        const char* name;
        int32_t depthMode, depthFunc;
        Rgb expected;
    };
    const Case cases[] = {
        // The nearer red square wrote its depth; green fails GL_LESS.
        {"test and write", 0, GL_LESS, {255, 0, 0}},
        // Red wrote no depth, so green passes against the cleared 1.
        {"test without write", 1, GL_LESS, {0, 255, 0}},
        // Nothing is greater than the cleared 1.
        {"test without write, greater", 1, GL_GREATER, {0, 0, 0}},
        // Untested, the later green square covers the red one.
        {"no test", 2, GL_GREATER, {0, 255, 0}},
        // The test and writes found before stay on.
        {"other modes leave depth alone", 3, GL_LESS, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MeshLeaf red;
        test::addSquare(red.source.mesh, 1, {255, 0, 0, 255});
        SceneTransform nearer;
        nearer.translation.setValue({0, 0, 1});
        nearer.scale.setValue({1, 1, 1});
        nearer.appendInput(&red.leaf);
        test::MeshLeaf green;
        test::addSquare(green.source.mesh, 1, {0, 255, 0, 255});
        SceneAdd both;
        both.appendInput(&nearer);
        both.appendInput(&green.leaf);
        ZBuffer depth;
        depth.depthMode.setValue(c.depthMode);
        depth.depthFunc.setValue(c.depthFunc);
        depth.appendInput(&both);
        Camera camera;
        test::frameOrigin(camera);
        camera.appendInput(&depth);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);

        test::drawScene(camera);

        EXPECT_EQ(test::pixelAt(32, 32), c.expected);
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LESS);
    }
}

// One state node of each kind around a square, set to change as much as it
// can, and a way to spoil one of its enumerants.
struct StateNodeCase {
    const char* name;
    std::function<SceneOperator&(test::MeshLeaf& child)> build;
};

struct StateNodes {
    Material material;
    Fog fog;
    DrawStyle style;
    ZBuffer depth;

    std::vector<StateNodeCase> cases() {
        return {
            {"Material",
             [this](test::MeshLeaf& child) -> SceneOperator& {
                 material.diffuse.setValue({10, 20, 30, 40});
                 material.emission.setValue({50, 60, 70, 80});
                 material.shininess.setValue(17);
                 material.colorMaterial.setValue(1);
                 material.blending.setValue(1);
                 material.blendSrc.setValue(GL_SRC_ALPHA);
                 material.blendDst.setValue(GL_ONE);
                 material.appendInput(&child.leaf);
                 return material;
             }},
            {"Fog",
             [this](test::MeshLeaf& child) -> SceneOperator& {
                 fog.mode.setValue(GL_EXP2);
                 fog.color.setValue({1, 2, 3, 4});
                 fog.density.setValue(0.5f);
                 fog.start.setValue(2);
                 fog.end.setValue(3);
                 fog.appendInput(&child.leaf);
                 return fog;
             }},
            {"DrawStyle",
             [this](test::MeshLeaf& child) -> SceneOperator& {
                 style.cullMode.setValue(1);
                 style.polygonMode.setValue(1);
                 style.alphaTest.setValue(1);
                 style.alphaFunc.setValue(GL_EQUAL);
                 style.alphaReference.setValue(0.25f);
                 style.appendInput(&child.leaf);
                 return style;
             }},
            {"ZBuffer",
             [this](test::MeshLeaf& child) -> SceneOperator& {
                 depth.depthMode.setValue(1);
                 depth.depthFunc.setValue(GL_GEQUAL);
                 depth.appendInput(&child.leaf);
                 return depth;
             }},
        };
    }

    // The same nodes with an enumerant GL refuses.
    void spoilEnumerants() {
        material.blendSrc.setValue(test::NOT_AN_ENUM);
        fog.mode.setValue(test::NOT_AN_ENUM);
        style.alphaFunc.setValue(test::NOT_AN_ENUM);
        depth.depthFunc.setValue(test::NOT_AN_ENUM);
    }
};

TEST_F(StateNodesGLTest, EveryStateNodeLeavesTheStateAsItFoundIt) {
    StateNodes nodes;
    for (const StateNodeCase& c : nodes.cases()) {
        SCOPED_TRACE(c.name);
        test::MeshLeaf child;
        test::addSquare(child.source.mesh, 1, WHITE_BYTES);
        SceneOperator& node = c.build(child);
        const std::vector<test::GlStateEntry> before = test::glStateSnapshot();

        ScenePass drawing{1, 0};
        node.draw(drawing);

        test::expectSameState(test::glStateSnapshot(), before);
    }
}

TEST_F(StateNodesGLTest, RefusedStreamEnumerantsLeaveNoGlErrorBehind) {
    StateNodes nodes;
    std::array<test::MeshLeaf, 4> children;
    std::vector<StateNodeCase> cases = nodes.cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        test::addSquare(children[i].source.mesh, 1, WHITE_BYTES);
        SceneOperator& node = cases[i].build(children[i]);
        nodes.spoilEnumerants();

        ScenePass drawing{1, 0};
        node.draw(drawing);

        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // A later, valid call is taken as usual.
        glDepthFunc(GL_LEQUAL);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDepthFunc(GL_LESS);
    }
}

}  // namespace
}  // namespace tarnwick
