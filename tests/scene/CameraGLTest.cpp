// Tests of Camera and MeshToScene drawn for real: where the projection puts a
// unit square, what the lighting walk sets, how degenerate views are kept
// out of GL, and which texture-coordinate set and lists reach GL.
#include "scene/Camera.h"

#include "SceneTestSupport.h"
#include "scene/CompositionNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick {
namespace {

using test::Rgb;

struct LitBox {
    int32_t left = test::SCENE_SIZE, right = -1, bottom = test::SCENE_SIZE, top = -1;
    friend bool operator==(const LitBox&, const LitBox&) = default;
    friend std::ostream& operator<<(std::ostream& out, const LitBox& b) {
        return out << "columns " << b.left << ".." << b.right << ", rows " << b.bottom << ".." << b.top;
    }
};

// The columns and rows (rows from the bottom) of every pixel that is not black.
LitBox litBox() {
    std::vector<uint8_t> rgba(size_t(4 * test::SCENE_SIZE * test::SCENE_SIZE));
    glReadPixels(0, 0, test::SCENE_SIZE, test::SCENE_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    LitBox box;
    for (int32_t y = 0; y < test::SCENE_SIZE; ++y) {
        for (int32_t x = 0; x < test::SCENE_SIZE; ++x) {
            const uint8_t* p = &rgba[size_t(4 * (y * test::SCENE_SIZE + x))];
            if (p[0] + p[1] + p[2] == 0) continue;
            box = {std::min(box.left, x), std::max(box.right, x), std::min(box.bottom, y), std::max(box.top, y)};
        }
    }
    return box;
}

Matrix4 currentMatrix(GLenum which) {
    Matrix4 m;
    glGetFloatv(which, m.m);
    return m;
}

constexpr float INFINITE = std::numeric_limits<float>::infinity();

class CameraGLTest : public test::SceneGL<> {};

// A white unit square at the origin under a camera that frames it.
struct FramedSquare {
    FramedSquare() {
        test::addSquare(square.source.mesh, 1, {255, 255, 255, 255});
        test::frameOrigin(camera);
        camera.appendInput(&square.leaf);
    }
    test::MeshLeaf square;
    Camera camera;
};

// The square's corners at x, y = ±0.5 lie 5 units in front of the eye. With
// t = tan(fov × 3.1415 / 180), the near-plane half-extents are
// W = 0.5 × aspect × t and H = 0.5 × t (near 1); the frustum is centred on
// (shift.x × W, shift.y × H) with half-extents W / zoom.x and H / zoom.y. A
// corner at x lands at NDC (x / 5 - centre) / half-extent, column
// (NDC + 1) × 32; the pixels whose centres lie between the two edges are lit.
TEST_F(CameraGLTest, ProjectionPutsAUnitSquareOnTheColumnsAndRowsOfItsFormula) {
    struct Case {
        const char* name;
        float fov;
        float aspect;
        Vec2 zoom;
        Vec2 shift;
        LitBox expected;
    };
    const Case cases[] = {
        // t = 0.99995: NDC ±0.1 / 0.499977 = ±0.20001, edges at 25.6 and 38.4.
        // (tan(fov / 2) would give edges at 24.3 and 39.7.)
        {"fov 45", 45, 1, {1, 1}, {0, 0}, {26, 37, 26, 37}},
        // t = 1.73193: NDC ±0.11548, edges at 28.30 and 35.70.
        {"fov 60", 60, 1, {1, 1}, {0, 0}, {28, 35, 28, 35}},
        // W doubles: NDC x ±0.1, edges at 28.8 and 35.2; rows as fov 45.
        {"aspect 2", 45, 2, {1, 1}, {0, 0}, {29, 34, 26, 37}},
        // Half the half-width: NDC x ±0.4, edges at 19.2 and 44.8.
        {"zoom x 2", 45, 1, {2, 1}, {0, 0}, {19, 44, 26, 37}},
        // Left edge at the old centre: NDC x = -1 ± 0.2, edges at -6.4 and 6.4.
        {"shift x 1", 45, 1, {1, 1}, {1, 0}, {0, 5, 26, 37}},
        // Centre half a half-height down: NDC y = 0.5 ± 0.2, rows 41.6 to 54.4.
        {"shift y -0.5", 45, 1, {1, 1}, {0, -0.5f}, {26, 37, 42, 53}},
        // t = 0.57733: NDC x ±0.34642 (20.91 to 43.09), zoom y 2: NDC y
        // ±0.69284 (9.83 to 54.17).
        {"fov 30 zoom y 2", 30, 1, {1, 2}, {0, 0}, {21, 42, 10, 53}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramedSquare framed;
        Camera& camera = framed.camera;
        camera.fov.setValue(c.fov);
        camera.aspect.setValue(c.aspect);
        camera.zoom.setValue(c.zoom);
        camera.shift.setValue(c.shift);

        test::drawScene(camera);

        EXPECT_EQ(litBox(), c.expected);
    }
}

// Roll turns the up vector about the viewing direction: a quarter turn makes
// the wide side of a 2 x 0.5 rectangle stand upright.
TEST_F(CameraGLTest, RollTurnsTheViewAboutTheViewingDirection) {
    test::MeshLeaf bar;
    Quad quad;
    const Vec3 corners[4] = {{-1, -0.25f, 0}, {1, -0.25f, 0}, {1, 0.25f, 0}, {-1, 0.25f, 0}};
    for (int i = 0; i < 4; ++i) quad.vertices[i] = {corners[i], {0, 0, 1}, {255, 255, 255, 255}, {}, {}};
    bar.source.mesh.quads.push_back(quad);
    Camera camera;
    test::frameOrigin(camera);
    camera.roll.setValue(1.5708f);
    camera.appendInput(&bar.leaf);

    test::drawScene(camera);

    // ±1 → NDC ±0.40004 (19.2 to 44.8), ±0.25 → ±0.10001 (28.8 to 35.2).
    EXPECT_EQ(litBox(), (LitBox{29, 34, 19, 44}));
}

TEST_F(CameraGLTest, TheLightingWalkSetsTheViewButNotTheProjectionAndClearsNothing) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0.5f, 0, 0);
    Camera camera;
    test::frameOrigin(camera);
    camera.eye.setValue({1, 2, 3});
    camera.eyeOffset.setValue({0, 0, 2});
    camera.target.setValue({1, 2, -1});
    camera.targetOffset.setValue({0, 0, 1});

    ScenePass pass;
    camera.draw(pass);

    // Looking down -z from (1, 2, 5): the view only moves the world by -eye.
    const Matrix4 view = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -5, 1}};
    const Matrix4 modelview = currentMatrix(GL_MODELVIEW_MATRIX);
    const Matrix4 projection = currentMatrix(GL_PROJECTION_MATRIX);
    const Matrix4 texture = currentMatrix(GL_TEXTURE_MATRIX);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(modelview.m[i], view.m[i], 1e-5f) << "modelview element " << i;
        EXPECT_EQ(projection.m[i], IDENTITY.m[i]) << "projection element " << i;
        EXPECT_EQ(texture.m[i], IDENTITY.m[i]) << "texture element " << i;
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(test::pixelAt(10, 10), (Rgb{0, 255, 0}));
}

TEST_F(CameraGLTest, ClearFlagsPickTheBuffersToClear) {
    struct Case {
        const char* name;
        int32_t flags;
        Rgb color;
        float depth;
    };
    const Case cases[] = {
        {"nothing", 0, {0, 0, 255}, 0.25f},
        {"colour", 1, {255, 0, 0}, 0.25f},
        {"depth", 2, {0, 0, 255}, 1.0f},
        {"both", 3, {255, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClearColor(0, 0, 1, 1);
        glClearDepth(0.25);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1);
        Camera camera;
        test::frameOrigin(camera);
        camera.clearFlags.setValue(c.flags);
        camera.clearColor.setValue({255, 0, 0, 255});

        test::drawScene(camera);

        EXPECT_EQ(test::pixelAt(5, 5), c.color);
        float depth = 0;
        glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, c.depth, 1e-4f);
    }
}

// A view or projection that would hold NaN or infinity is not given to GL:
// the camera keeps the matrices of its last sound frame (identity before
// it has had one) and still draws its scene.
TEST_F(CameraGLTest, DegenerateViewsKeepTheLastSoundMatrices) {
    struct Case {
        const char* name;
        void (*spoil)(Camera&);
    };
    const Case cases[] = {
        {"eye on the target", [](Camera& c) { c.eye.setValue({0, 0, 0}); }},
        {"up along the view", [](Camera& c) { c.eye.setValue({0, 5, 0}); }},
        {"rolled up along the view", [](Camera& c) {
             c.eye.setValue({0, 5, 0});
             c.roll.setValue(0.7f);
         }},
        {"infinite roll", [](Camera& c) { c.roll.setValue(INFINITE); }},
        {"infinite eye", [](Camera& c) { c.eye.setValue({INFINITE, 0, 5}); }},
        {"near 0", [](Camera& c) { c.nearPlane.setValue(0); }},
        {"near below 0", [](Camera& c) { c.nearPlane.setValue(-1); }},
        {"far at near", [](Camera& c) { c.farPlane.setValue(1); }},
        {"far before near", [](Camera& c) { c.farPlane.setValue(0.5f); }},
        {"infinite tangent", [](Camera& c) { c.fov.setValue(INFINITE); }},
        {"fov 0", [](Camera& c) { c.fov.setValue(0); }},
        {"zoom 0", [](Camera& c) { c.zoom.setValue({0, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramedSquare framed;
        Camera& camera = framed.camera;
        test::drawScene(camera);
        const Matrix4 soundView = currentMatrix(GL_MODELVIEW_MATRIX);
        const Matrix4 soundProjection = currentMatrix(GL_PROJECTION_MATRIX);

        c.spoil(camera);
        test::drawScene(camera);
        const Matrix4 keptView = currentMatrix(GL_MODELVIEW_MATRIX);
        const Matrix4 keptProjection = currentMatrix(GL_PROJECTION_MATRIX);
        // Still drawn where the sound frame drew it.
        LitBox kept = litBox();

        Camera fresh;
        test::frameOrigin(fresh);
        c.spoil(fresh);
        test::drawScene(fresh);
        const Matrix4 freshView = currentMatrix(GL_MODELVIEW_MATRIX);
        const Matrix4 freshProjection = currentMatrix(GL_PROJECTION_MATRIX);

        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(keptView.m[i], soundView.m[i]) << "view element " << i;
            EXPECT_EQ(keptProjection.m[i], soundProjection.m[i]) << "projection element " << i;
            // Only the spoilt matrix falls back to the identity.
            EXPECT_TRUE(freshView.m[i] == IDENTITY.m[i] || freshView.m[i] == soundView.m[i]) << "element " << i;
            EXPECT_TRUE(freshProjection.m[i] == IDENTITY.m[i] || freshProjection.m[i] == soundProjection.m[i])
                << "element " << i;
        }
        EXPECT_EQ(kept, (LitBox{26, 37, 26, 37}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(CameraGLTest, TheSoundMatricesOfAFrameAreTheFrustumAndLookAtOfItsParameters) {
    // fov 45, aspect 1, near 1, far 100: half-extents 0.499977, so
    // 2n / (r - l) = 2.00009; -(f + n) / (f - n) = -101/99; -2fn / (f - n) = -200/99.
    Camera camera;
    test::frameOrigin(camera);
    test::drawScene(camera);
    const Matrix4 projection = currentMatrix(GL_PROJECTION_MATRIX);
    const Matrix4 expected = {{2.00009f, 0, 0, 0, 0, 2.00009f, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99, 0}};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection.m[i], expected.m[i], 1e-5f) << "element " << i;
}

class MeshToSceneGLTest : public test::SceneGL<> {};

TEST_F(MeshToSceneGLTest, DrawsEveryListInTheDrawingWalkOnly) {
    test::MeshLeaf shapes;
    Mesh& mesh = shapes.source.mesh;
    const Color red = {255, 0, 0, 255};
    // A point, a strip, a triangle and a quad, each in its own place.
    mesh.points.push_back({{-1.5f, 1.5f, 0}, {0, 0, 1}, red, {}, {}});
    mesh.strips.push_back({{{{1.2f, 1.5f, 0}, {0, 0, 1}, red, {}, {}}, {{1.8f, 1.5f, 0}, {0, 0, 1}, red, {}, {}}}});
    mesh.triangles.push_back({{{{-1.8f, -1.8f, 0}, {0, 0, 1}, red, {}, {}},
                               {{-1.2f, -1.8f, 0}, {0, 0, 1}, red, {}, {}},
                               {{-1.5f, -1.2f, 0}, {0, 0, 1}, red, {}, {}}}});
    test::addSquare(mesh, 0.6f, red, false, {}, {1.5f, -1.5f});
    Camera camera;
    test::frameOrigin(camera);
    camera.appendInput(&shapes.leaf);

    // Each shape centred 1.5 units off the axes: NDC ±0.6000, pixel 12.8 or 51.2.
    struct Probe {
        const char* name;
        int32_t x, y;
    };
    const Probe probes[] = {{"point", 12, 51}, {"strip", 51, 51}, {"triangle", 12, 12}, {"quad", 51, 12}};

    // A new surface holds whatever its memory held; start from black so
    // that the lighting walk is seen to draw nothing.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ScenePass lighting;
    camera.draw(lighting);
    for (const Probe& p : probes) EXPECT_EQ(test::pixelAt(p.x, p.y), test::BLACK_RGB) << p.name;
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));

    test::drawScene(camera);
    for (const Probe& p : probes) EXPECT_EQ(test::pixelAt(p.x, p.y), (Rgb{255, 0, 0})) << p.name;
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

// The billboard keeps the translation of the modelview and drops its
// rotation and scale, also for the sibling drawn after it.
TEST_F(MeshToSceneGLTest, ABillboardFacesTheViewerAndSoDoesItsNextSibling) {
    test::MeshLeaf first;
    test::addSquare(first.source.mesh, 1, {255, 255, 255, 255});
    first.leaf.billboard.setValue(1);
    test::MeshLeaf second;
    test::addSquare(second.source.mesh, 1, {255, 255, 255, 255}, false, {}, {1.5f, 0});
    SceneAdd both;
    both.appendInput(&first.leaf);
    both.appendInput(&second.leaf);
    // Turned edge-on and stretched: without the billboard nothing would show.
    SceneTransform turned;
    turned.rotation.setValue({0, 1.5708f, 0});
    turned.scale.setValue({3, 3, 3});
    turned.appendInput(&both);
    Camera camera;
    test::frameOrigin(camera);
    camera.appendInput(&turned);

    test::drawScene(camera);

    // The second square, x from 1 to 2 at distance 5: NDC 0.40002 to 0.80004,
    // columns 44.8 to 57.6; edge-on it would show nothing.
    EXPECT_EQ(litBox(), (LitBox{26, 57, 26, 37}));
}

}  // namespace
}  // namespace tarnwick
