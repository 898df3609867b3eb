// Tests of SetTexture, TextureMap and SceneTransformUV drawn for real: a 2 x 2
// texture of four colours on a square, read back quadrant by quadrant.
#include "scene/TextureNodes.h"

#include "TextureTestSupport.h"
#include "mesh/MeshGenerators.h"
#include "render/RenderTestSupport.h"
#include "scene/StateNodes.h"
#include "scene/TextureSource.h"

#include <gtest/gtest.h>

#include <array>

namespace tarnwick {
namespace {

using test::AS_STORED;
using test::BLUE_RGB;
using test::GREEN_RGB;
using test::Quadrants;
using test::readQuadrants;
using test::Rgb;
using test::RED_RGB;
using test::WHITE_RGB;
using test::WHITE_VERTEX;

// A texture made here, as a render operator would make one: texel rows from
// the bottom, red and green in row 0 (t < 0.5), blue and white in row 1,
// filtered by the nearest texel.
class FourTexels final : public Operator, public TextureSource {
public:
    TARNWICK_OPERATOR(-101, FourTexels)

    FourTexels() {
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &name_);
        glBindTexture(GL_TEXTURE_2D, name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~FourTexels() override { glDeleteTextures(1, &name_); }

    void compute() override {}
    uint32_t colorTexture() override { return withTexture ? name_ : 0; }

    bool withTexture = true;

private:
    GLuint name_ = 0;
};

// Camera -> texturing node -> ... -> square, the texture as the node's
// second input.
struct TexturedSquare {
    TexturedSquare() {
        test::addSquare(square.source.mesh, 2, WHITE_VERTEX, false, {0.75f, 0.25f});
        test::frameOrigin(camera);
    }
    Quadrants draw(SceneOperator& root) {
        camera.appendInput(&root);
        test::drawScene(camera);
        return readQuadrants();
    }

    FourTexels texture;
    test::MeshLeaf square;
    Camera camera;
};

class TextureNodesGLTest : public test::SceneGL<> {};

TEST_F(TextureNodesGLTest, SetTextureReadsTheVertexCoordinateSetItSelects) {
    struct Case {
        const char* name;
        int32_t uvSet;
        bool withTexture;
        Quadrants expected;
    };
    const Case cases[] = {
        {"first set", 0, true, AS_STORED},
        // Every vertex's second set is (0.75, 0.25): green.
        {"second set", 1, true, {GREEN_RGB, GREEN_RGB, GREEN_RGB, GREEN_RGB}},
        {"set 3 is the second set", 3, true, {GREEN_RGB, GREEN_RGB, GREEN_RGB, GREEN_RGB}},
        // The white vertices, untextured.
        {"no texture yet", 0, false, {WHITE_RGB, WHITE_RGB, WHITE_RGB, WHITE_RGB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturedSquare scene;
        scene.texture.withTexture = c.withTexture;
        SetTexture textured;
        textured.uvSet.setValue(c.uvSet);
        textured.wrapS.setValue(GL_REPEAT);
        textured.wrapT.setValue(GL_REPEAT);
        textured.appendInput(&scene.square.leaf);
        textured.appendInput(&scene.texture);

        EXPECT_EQ(scene.draw(textured), c.expected);
    }
}

// uvSet is written in the drawing walk only and is not restored after the
// subtree, so later geometry of the walk reads the same set.
TEST_F(TextureNodesGLTest, SetTextureWritesTheSetForTheRestOfTheWalk) {
    FourTexels texture;
    test::MeshLeaf square;
    SetTexture textured;
    textured.uvSet.setValue(1);
    textured.appendInput(&square.leaf);
    textured.appendInput(&texture);

    ScenePass pass;
    textured.draw(pass);
    EXPECT_EQ(pass.uvSet, 0);
    pass.pass = 1;
    textured.draw(pass);
    EXPECT_EQ(pass.uvSet, 1);
    EXPECT_EQ(textured.childCount(), 1);
    EXPECT_EQ(textured.child(0), &square.leaf);
}

// Object-linear planes (0.5, 0, 0, 0.5) for s and (0, 0.5, 0, 0.5) for t map
// the square's x and y from -1..1 onto 0..1; a coordinate not generated
// keeps the current one, (0.25, 0.25).
TEST_F(TextureNodesGLTest, TextureMapGeneratesTheCoordinatesItIsAskedFor) {
    struct Case {
        const char* name;
        int32_t generateS, generateT;
        int32_t mode;
        Quadrants expected;
    };
    const Case cases[] = {
        {"s and t from object planes", 1, 1, GL_OBJECT_LINEAR, AS_STORED},
        // The camera only moves the world along z, so eye x and y are the
        // square's own.
        {"s and t from eye planes", 1, 1, GL_EYE_LINEAR, AS_STORED},
        // t stays 0.25: the bottom row of texels.
        {"s only (t value 2 is off)", 1, 2, GL_OBJECT_LINEAR, {RED_RGB, GREEN_RGB, RED_RGB, GREEN_RGB}},
        // s stays 0.25: the left column.
        {"t only", 0, 1, GL_OBJECT_LINEAR, {RED_RGB, RED_RGB, BLUE_RGB, BLUE_RGB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturedSquare scene;
        TextureMap mapped;
        mapped.generateS.setValue(c.generateS);
        mapped.generateT.setValue(c.generateT);
        mapped.modeS.setValue(c.mode);
        mapped.modeT.setValue(c.mode);
        // Only the plane of the chosen mode may count.
        const Vec4 sPlane = {0.5f, 0, 0, 0.5f};
        const Vec4 tPlane = {0, 0.5f, 0, 0.5f};
        const Vec4 wrong = {0, 0, 0, 0.75f};
        bool eye = c.mode == GL_EYE_LINEAR;
        mapped.objectPlaneS.setValue(eye ? wrong : sPlane);
        mapped.objectPlaneT.setValue(eye ? wrong : tPlane);
        mapped.eyePlaneS.setValue(eye ? sPlane : wrong);
        mapped.eyePlaneT.setValue(eye ? tPlane : wrong);
        mapped.appendInput(&scene.square.leaf);
        mapped.appendInput(&scene.texture);
        glTexCoord2f(0.25f, 0.25f);

        EXPECT_EQ(scene.draw(mapped), c.expected);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    }
}

// Under GL_REPEAT, a shift by half the texture's width or height swaps its
// halves.
TEST_F(TextureNodesGLTest, SceneTransformUVMovesTheTextureOverTheGeometry) {
    struct Case {
        const char* name;
        Vec3 translation;
        Quadrants expected;
    };
    const Case cases[] = {
        {"unmoved", {0, 0, 0}, AS_STORED},
        {"half the width", {0.5f, 0, 0}, {GREEN_RGB, RED_RGB, WHITE_RGB, BLUE_RGB}},
        {"half the height", {0, 0.5f, 0}, {BLUE_RGB, WHITE_RGB, RED_RGB, GREEN_RGB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturedSquare scene;
        SceneTransformUV moved;
        moved.translation.setValue(c.translation);
        moved.scale.setValue({1, 1, 1});
        moved.appendInput(&scene.square.leaf);
        SetTexture textured;
        textured.wrapS.setValue(GL_REPEAT);
        textured.wrapT.setValue(GL_REPEAT);
        textured.appendInput(&moved);
        textured.appendInput(&scene.texture);

        EXPECT_EQ(scene.draw(textured), c.expected);
    }
}

// The cap of a Cylinder (radius 1, facing the camera) under a texture whose
// four texels have alphas 255 (red), 128 (green), 0 (blue) and 255 (white),
// lit by a white emission over a grey background. The generated shape
// carries texture coordinates (0, 0) only, so SetTexture shows its bottom-left
// texel all over; TextureMap generates them from the cap's x and y. The
// texture is multiplied with the lit colour, whose alpha is 1, so the
// texels' alphas reach the blending and the alpha test.
TEST_F(TextureNodesGLTest, ATexturedCylinderCapShowsTheTextureAlphaThroughBlendingAndTheAlphaTest) {
    constexpr Rgb GREY = {100, 100, 100};
    // Green at alpha 128/255 over grey: 255 x 0.502 + 100 x 0.498 and 100 x 0.498.
    constexpr Rgb GREEN_OVER_GREY = {50, 178, 50};
    struct Case {
        const char* name;
        bool generated;
        int32_t blending, alphaTest;
        Quadrants expected;
    };
    const Case cases[] = {
        {"SetTexture: one texel", false, 0, 0, {RED_RGB, RED_RGB, RED_RGB, RED_RGB}},
        {"TextureMap, opaque", true, 0, 0, AS_STORED},
        {"TextureMap, blended", true, 1, 0, {RED_RGB, GREEN_OVER_GREY, GREY, WHITE_RGB}},
        {"TextureMap, alpha above 0.6", true, 0, 1, {RED_RGB, GREY, GREY, WHITE_RGB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BitmapPicture picture(
            2, 2, [](int32_t x, int32_t y) { return test::quadrantTexel(x, y, {255, 128, 0, 255}); });
        Cylinder disc;
        disc.segments.setValue({48, 2});
        disc.height.setValue(0.02f);
        disc.radius.setValue(1);
        MeshToScene leaf;
        leaf.appendInput(&disc);
        test::TexturingNodes nodes;
        SceneOperator& texturing = nodes.pick(c.generated);
        texturing.appendInput(&leaf);
        texturing.appendInput(&picture.texture);
        // Cull mode 0 drops the bottom cap, which faces away and would blend
        // a second time.
        DrawStyle style;
        style.polygonMode.setValue(2);
        style.alphaTest.setValue(c.alphaTest);
        style.alphaFunc.setValue(GL_GREATER);
        style.alphaReference.setValue(0.6f);
        style.appendInput(&texturing);
        Material material;
        material.emission.setValue({255, 255, 255, 255});
        material.blending.setValue(c.blending);
        material.blendSrc.setValue(GL_SRC_ALPHA);
        material.blendDst.setValue(GL_ONE_MINUS_SRC_ALPHA);
        material.appendInput(&style);
        Camera camera;
        test::frameOrigin(camera);
        camera.clearColor.setValue({100, 100, 100, 255});
        camera.appendInput(&material);
        // On, as a light in the scene leaves it; the fixture restores it.
        glEnable(GL_LIGHTING);

        test::drawScene(camera);

        Quadrants drawn = readQuadrants();
        EXPECT_TRUE(test::near(drawn.bottomLeft, c.expected.bottomLeft));
        EXPECT_TRUE(test::near(drawn.bottomRight, c.expected.bottomRight));
        EXPECT_TRUE(test::near(drawn.topLeft, c.expected.topLeft));
        EXPECT_TRUE(test::near(drawn.topRight, c.expected.topRight));
    }
}

struct TextureNodes {
    FourTexels texture;
    test::MeshLeaf square;
    SetTexture textured;
    TextureMap mapped;
    SceneTransformUV moved;

    TextureNodes() {
        test::addSquare(square.source.mesh, 2, WHITE_VERTEX);
        textured.uvSet.setValue(1);
        textured.wrapS.setValue(GL_CLAMP_TO_EDGE);
        textured.wrapT.setValue(GL_MIRRORED_REPEAT);
        textured.appendInput(&square.leaf);
        textured.appendInput(&texture);
        for (IntOperator* generate : {&mapped.generateS, &mapped.generateT, &mapped.generateR, &mapped.generateQ}) {
            generate->setValue(1);
        }
        for (IntOperator* mode : {&mapped.modeS, &mapped.modeT, &mapped.modeR, &mapped.modeQ}) {
            mode->setValue(GL_EYE_LINEAR);
        }
        mapped.eyePlaneS.setValue({1, 2, 3, 4});
        mapped.appendInput(&square.leaf);
        mapped.appendInput(&texture);
        moved.translation.setValue({0.5f, 0.25f, 0});
        moved.rotation.setValue({0, 0, 1});
        moved.scale.setValue({2, 2, 1});
        moved.appendInput(&square.leaf);
    }
};

TEST_F(TextureNodesGLTest, EveryTextureNodeLeavesTheStateAsItFoundIt) {
    TextureNodes nodes;
    const std::array<std::pair<const char*, SceneOperator*>, 3> cases = {
        {{"SetTexture", &nodes.textured}, {"TextureMap", &nodes.mapped}, {"SceneTransformUV", &nodes.moved}}};
    // A caller on another unit with its own texture and matrix mode.
    GLuint callers = 0;
    glGenTextures(1, &callers);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, callers);
    glMatrixMode(GL_PROJECTION);
    for (const auto& [name, node] : cases) {
        SCOPED_TRACE(name);
        const std::vector<test::GlStateEntry> before = test::glStateSnapshot();

        ScenePass drawing{1, 0};
        node->draw(drawing);

        test::expectSameState(test::glStateSnapshot(), before);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    glDeleteTextures(1, &callers);
    // SetTexture leaves texture 0 bound on unit 0.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(TextureNodesGLTest, RefusedStreamEnumerantsLeaveNoGlErrorBehind) {
    TextureNodes nodes;
    nodes.textured.wrapS.setValue(test::NOT_AN_ENUM);
    nodes.textured.wrapT.setValue(test::NOT_AN_ENUM);
    nodes.mapped.modeS.setValue(test::NOT_AN_ENUM);
    // GL refuses sphere mapping for r.
    nodes.mapped.modeR.setValue(GL_SPHERE_MAP);
    for (SceneOperator* node : {static_cast<SceneOperator*>(&nodes.textured), static_cast<SceneOperator*>(&nodes.mapped)}) {
        ScenePass drawing{1, 0};
        node->draw(drawing);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
}  // namespace tarnwick
