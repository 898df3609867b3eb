// What the scene node tests share: a 64 x 64 context whose lighting and
// enable state is saved around each test (as the playback loop saves it
// around each clip), a camera framing the origin from z = 5, quads built
// vertex by vertex, both walks of a scene, and pixels read back.
#pragma once

#include "mesh/MeshOperator.h"
#include "scene/Camera.h"
#include "scene/MeshToScene.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::test {

inline constexpr int32_t SCENE_SIZE = 64;

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

inline constexpr Rgb BLACK_RGB = {0, 0, 0};

// A value no GL call takes as an enumerant.
inline constexpr int32_t NOT_AN_ENUM = 0x1234;

// Pixel (x, y) of the bound frame buffer, y counted from the bottom row.
inline Rgb pixelAt(int32_t x, int32_t y) {
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

inline bool isLit(Rgb c) { return c.r + c.g + c.b > 0; }

// Each channel within tolerance of the expected value.
inline ::testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance = 2) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

// A square of the given side in the plane z = 0, centred on the origin and
// facing +z (counter-clockwise seen from +z) unless facingAway. uv0 runs
// from (0, 0) at the bottom left to (1, 1) at the top right; uv1 is the same
// point everywhere.
inline void addSquare(Mesh& mesh, float side, Color color, bool facingAway = false, Vec2 uv1 = {0, 0},
                      Vec2 centre = {0, 0}) {
    float h = side / 2;
    Quad quad;
    const Vec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        int corner = facingAway ? 3 - i : i;
        Vertex& v = quad.vertices[i];
        v.position = {centre.x + corners[corner].x, centre.y + corners[corner].y, 0};
        v.normal = {0, 0, facingAway ? -1.0f : 1.0f};
        v.color = color;
        v.uv0 = uvs[corner];
        v.uv1 = uv1;
    }
    mesh.quads.push_back(quad);
}

// A mesh input and its MeshToScene leaf.
struct MeshLeaf {
    MeshLeaf() { leaf.appendInput(&source); }
    SimpleMesh source;
    MeshToScene leaf;
};

// Looks at the origin from (0, 0, 5): fov 45 (so tan(fov) ≈ 0.99995),
// aspect 1, zoom (1, 1), no shift, near 1, far 100, clearing colour and depth
// to opaque black.
inline void frameOrigin(Camera& camera) {
    camera.eye.setValue({0, 0, 5});
    camera.target.setValue({0, 0, 0});
    camera.fov.setValue(45);
    camera.zoom.setValue({1, 1});
    camera.aspect.setValue(1);
    camera.clearFlags.setValue(3);
    camera.clearColor.setValue({0, 0, 0, 255});
    camera.nearPlane.setValue(1);
    camera.farPlane.setValue(100);
}

// Both walks, as the scene's render operator runs them.
inline void drawScene(SceneOperator& root) {
    ScenePass pass;
    root.draw(pass);
    pass.pass = 1;
    root.draw(pass);
}

// The GL state that scene nodes may touch, read back with glGet: switches,
// values and matrices, each as a named list of numbers.
struct GlStateEntry {
    std::string name;
    std::vector<float> values;
    friend bool operator==(const GlStateEntry&, const GlStateEntry&) = default;
};

inline std::vector<GlStateEntry> glStateSnapshot() {
    std::vector<GlStateEntry> state;
    const std::pair<const char*, GLenum> switches[] = {
        {"GL_LIGHTING", GL_LIGHTING},           {"GL_COLOR_MATERIAL", GL_COLOR_MATERIAL},
        {"GL_BLEND", GL_BLEND},                 {"GL_FOG", GL_FOG},
        {"GL_CULL_FACE", GL_CULL_FACE},         {"GL_ALPHA_TEST", GL_ALPHA_TEST},
        {"GL_DEPTH_TEST", GL_DEPTH_TEST},       {"GL_TEXTURE_2D", GL_TEXTURE_2D},
        {"GL_TEXTURE_GEN_S", GL_TEXTURE_GEN_S}, {"GL_TEXTURE_GEN_T", GL_TEXTURE_GEN_T},
        {"GL_TEXTURE_GEN_R", GL_TEXTURE_GEN_R}, {"GL_TEXTURE_GEN_Q", GL_TEXTURE_GEN_Q},
        {"GL_VERTEX_ARRAY", GL_VERTEX_ARRAY},   {"GL_NORMAL_ARRAY", GL_NORMAL_ARRAY},
        {"GL_COLOR_ARRAY", GL_COLOR_ARRAY},     {"GL_TEXTURE_COORD_ARRAY", GL_TEXTURE_COORD_ARRAY},
    };
    for (const auto& [name, capability] : switches) state.push_back({name, {float(glIsEnabled(capability))}});
    const std::pair<const char*, GLenum> values[] = {
        {"GL_BLEND_SRC", GL_BLEND_SRC},
        {"GL_BLEND_DST", GL_BLEND_DST},
        {"GL_FOG_MODE", GL_FOG_MODE},
        {"GL_FOG_COLOR", GL_FOG_COLOR},
        {"GL_FOG_DENSITY", GL_FOG_DENSITY},
        {"GL_FOG_START", GL_FOG_START},
        {"GL_FOG_END", GL_FOG_END},
        {"GL_FOG_HINT", GL_FOG_HINT},
        {"GL_CULL_FACE_MODE", GL_CULL_FACE_MODE},
        {"GL_POLYGON_MODE", GL_POLYGON_MODE},
        {"GL_ALPHA_TEST_FUNC", GL_ALPHA_TEST_FUNC},
        {"GL_ALPHA_TEST_REF", GL_ALPHA_TEST_REF},
        {"GL_DEPTH_WRITEMASK", GL_DEPTH_WRITEMASK},
        {"GL_DEPTH_FUNC", GL_DEPTH_FUNC},
        {"GL_ACTIVE_TEXTURE", GL_ACTIVE_TEXTURE},
        {"GL_TEXTURE_BINDING_2D", GL_TEXTURE_BINDING_2D},
        {"GL_MATRIX_MODE", GL_MATRIX_MODE},
        {"GL_MODELVIEW_MATRIX", GL_MODELVIEW_MATRIX},
        {"GL_TEXTURE_MATRIX", GL_TEXTURE_MATRIX},
        {"GL_PROJECTION_MATRIX", GL_PROJECTION_MATRIX},
    };
    for (const auto& [name, value] : values) {
        std::vector<float> read(16, 0.0f);
        glGetFloatv(value, read.data());
        state.push_back({name, read});
    }
    const std::pair<const char*, GLenum> material[] = {
        {"front GL_AMBIENT", GL_AMBIENT},
        {"front GL_DIFFUSE", GL_DIFFUSE},
        {"front GL_SPECULAR", GL_SPECULAR},
        {"front GL_EMISSION", GL_EMISSION},
        {"front GL_SHININESS", GL_SHININESS},
    };
    for (const auto& [name, value] : material) {
        std::vector<float> read(4, 0.0f);
        glGetMaterialfv(GL_FRONT, value, read.data());
        state.push_back({name, read});
    }
    return state;
}

inline void expectSameState(const std::vector<GlStateEntry>& after, const std::vector<GlStateEntry>& before) {
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].values, before[i].values) << before[i].name;
}

template <int32_t WIDTH = SCENE_SIZE, int32_t HEIGHT = SCENE_SIZE>
class SceneGL : public HeadlessGL<WIDTH, HEIGHT> {
protected:
    void SetUp() override {
        HeadlessGL<WIDTH, HEIGHT>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        glViewport(0, 0, WIDTH, HEIGHT);
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
        pushed_ = true;
    }
    void TearDown() override {
        if (pushed_) glPopAttrib();
        HeadlessGL<WIDTH, HEIGHT>::TearDown();
    }

private:
    bool pushed_ = false;
};

}  // namespace tarnwick::test
