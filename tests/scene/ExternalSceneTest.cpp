// ExternalScene: the record read from untrusted bytes, the meshes built from
// it and the objects drawn for real.
#include "scene/ExternalScene.h"

#include "ShaderNodeTestSupport.h"
#include "core/StreamReader.h"
#include "support/HeadlessGL.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::StreamBytes;

// The record as lists of values, written out in stream order.
struct Record {
    // Positions and normals are read three floats at a time and texture coordinates two at a time.
    // bytes() writes each list's entry count, not its float count.
    std::vector<float> positions;  // 3 per position
    std::vector<float> normals;
    std::vector<uint32_t> colors;
    std::vector<float> uvs;
    // Each corner list needs at least three entries. bytes() writes size minus 3 as that corner's
    // count of texture-coordinate indices.
    std::vector<std::vector<int32_t>> corners;  // position, normal, colour, uv indices...
    // Faces list corner indices, and objects list face indices.
    std::vector<std::vector<int32_t>> faces;
    std::vector<std::vector<int32_t>> objects;

    StreamBytes bytes() const {
        StreamBytes s;
        auto floats = [&](const std::vector<float>& values, size_t each) {
            // Writes the count of tuples, so 21 position floats give count 7. The floats are
            // copied bit for bit, so the reader sees exactly these values.
            s.int32(int32_t(values.size() / each));
            for (float v : values) {
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                s.u32(bits);
            }
        };
        floats(positions, 3);
        floats(normals, 3);
        s.int32(int32_t(colors.size()));
        for (uint32_t c : colors) s.u32(c);
        floats(uvs, 2);
        s.int32(int32_t(corners.size()));
        for (const auto& c : corners) {
            // A corner is written as position, normal, colour, index count, then the indices. For
            // example, {0, 0, 0, 0} becomes 0, 0, 0, 1, 0, which is twenty bytes.
            s.int32(c[0]).int32(c[1]).int32(c[2]).int32(int32_t(c.size() - 3));
            for (size_t k = 3; k < c.size(); ++k) s.int32(c[k]);
        }
        // Faces and objects share one layout: the list count, then each list's length followed by
        // its entries.
        for (const auto* lists : {&faces, &objects}) {
            s.int32(int32_t(lists->size()));
            for (const auto& list : *lists) {
                s.int32(int32_t(list.size()));
                for (int32_t v : list) s.int32(v);
            }
        }
        return s;
    }
};

// One triangle on the left (x -1 to -0.2) and one quad on the right (x 0.2
// to 1) of the square from -1 to 1, both in object 0; red in the low byte.
Record triangleAndQuad() {
    Record r;
    // The triangle uses positions 0 to 2 and the quad uses positions 3 to 6.
    r.positions = {-1, -1, 0, -0.2f, -1, 0, -1, 1, 0, 0.2f, -1, 0, 1, -1, 0, 1, 1, 0, 0.2f, 1, 0};
    r.normals = {0, 0, 1};
    // The low byte is red, the next is green and the top is alpha, as the colour checks below
    // confirm.
    r.colors = {0xff0000ffu, 0xff00ff00u};
    r.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    // Corners 0 to 2 belong to the triangle and use colour 0. Corners 3 to 6 belong to the quad
    // and use colour 1. Each corner has one texture-coordinate index, so the mesh gets one set.
    r.corners = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 2}, {3, 0, 1, 0}, {4, 0, 1, 1}, {5, 0, 1, 2}, {6, 0, 1, 3}};
    r.faces = {{0, 1, 2}, {3, 4, 5, 6}};
    r.objects = {{0, 1}};
    return r;
}

void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

TEST(ExternalScene, AnObjectWithATriangleAndAQuadBuildsOneMeshWithOneOfEach) {
    StreamBytes bytes = triangleAndQuad().bytes();
    StreamReader stream(bytes.bytes);
    ExternalScene scene;
    scene.load(stream);
    ASSERT_FALSE(stream.failed()) << describe(stream.error());
    // load must consume the record exactly, with no bytes left over.
    EXPECT_EQ(stream.remaining(), 0u);
    ASSERT_EQ(scene.meshes().size(), 1u);
    ASSERT_EQ(scene.inputs.size(), 1);
    const Mesh& mesh = scene.meshes()[0]->mesh;
    ASSERT_EQ(mesh.triangles.size(), 1u);
    ASSERT_EQ(mesh.quads.size(), 1u);
    EXPECT_EQ(mesh.uvSetCount, 1);
    // Quad vertex 2 is corner 5: position 5 is (1, 1, 0), colour 1 is green and uv 2 is (1, 1).
    const Vertex& corner = mesh.quads[0].vertices[2];
    expectNear(corner.position, Vec3{1, 1, 0});
    expectNear(corner.normal, Vec3{0, 0, 1});
    EXPECT_EQ(corner.color, (Color{0, 255, 0, 255}));
    expectNear(corner.uv0, Vec2{1, 1});
    // Triangle vertex 1 is corner 1, which uses colour 0, packed as 0xff0000ff.
    EXPECT_EQ(mesh.triangles[0].vertices[1].color, (Color{255, 0, 0, 255}));
}

TEST(ExternalScene, TwoTextureCoordinateIndicesFillBothSets) {
    Record r = triangleAndQuad();
    // The fifth entry of each corner fills uv1. Corner 0 takes uv 3, which is (0, 1). Corner 2
    // takes uv 2, (1, 1), and then uv 1, (1, 0).
    r.corners = {{0, 0, 0, 0, 3}, {1, 0, 0, 1, 2}, {2, 0, 0, 2, 1}};
    r.faces = {{0, 1, 2}};
    r.objects = {{0}};
    StreamBytes bytes = r.bytes();
    StreamReader stream(bytes.bytes);
    ExternalScene scene;
    scene.load(stream);
    ASSERT_FALSE(stream.failed()) << describe(stream.error());
    ASSERT_EQ(scene.meshes().size(), 1u);
    const Mesh& mesh = scene.meshes()[0]->mesh;
    EXPECT_EQ(mesh.uvSetCount, 2);
    expectNear(mesh.triangles[0].vertices[0].uv1, Vec2{0, 1});
    expectNear(mesh.triangles[0].vertices[2].uv0, Vec2{1, 1});
    expectNear(mesh.triangles[0].vertices[2].uv1, Vec2{1, 0});
}

TEST(ExternalScene, DisagreeingTextureCoordinateSetsLeaveNoChildren) {
    // In the first case the corners carry one, zero and one index. In the second, every corner
    // carries three. Both must load without a stream error yet leave no inputs and no meshes, even
    // though two objects name face 0.
    for (auto corners : {std::vector<std::vector<int32_t>>{{0, 0, 0, 0}, {1, 0, 0}, {2, 0, 0, 2}},
                         std::vector<std::vector<int32_t>>{{0, 0, 0, 0, 1, 2}, {1, 0, 0, 0, 1, 2}, {2, 0, 0, 0, 1, 2}}}) {
        Record r = triangleAndQuad();
        r.corners = corners;
        r.faces = {{0, 1, 2}};
        r.objects = {{0}, {0}};
        StreamBytes bytes = r.bytes();
        StreamReader stream(bytes.bytes);
        ExternalScene scene;
        scene.load(stream);
        EXPECT_FALSE(stream.failed());
        EXPECT_TRUE(scene.inputs.empty());
        EXPECT_TRUE(scene.meshes().empty());
    }
}

// Byte offsets in triangleAndQuad(): positions from 0 (4 + 7 x 12 = 88),
// normals 88 (16), colours 104 (12), uvs 116 (36), corners 152 (4 + 6 x 20 +
// 20 = 144), faces 296 (4 + 16 + 20 = 40), objects 336.
TEST(ExternalScene, MalformedRecordsAreStreamErrorsAtTheirByte) {
    struct Case {
        const char* name;
        void (*change)(Record&);
        ErrorKind kind;
        size_t offset;
    };
    // Corners start at 152, and each is five int32s. Corner 0's fields sit at 156, 160, 164, 168
    // and 172, and corner 1 starts at 176. The faces' indices sit at 304, 308 and 312, and face
    // 1's length is at 316. Object 0's indices are at 344 and 348. Clearing the normals removes 12
    // bytes, which moves corner 0's normal index from 160 to 148.
    const Case cases[] = {
        {"position index past the end", [](Record& r) { r.corners[1][0] = 7; }, ErrorKind::BadValue, 176},
        {"negative normal index", [](Record& r) { r.corners[0][1] = -1; }, ErrorKind::BadValue, 160},
        {"colour index past the end", [](Record& r) { r.corners[0][2] = 2; }, ErrorKind::BadValue, 164},
        {"texture coordinate index past the end", [](Record& r) { r.corners[0][3] = 4; }, ErrorKind::BadValue, 172},
        {"corner index past the end", [](Record& r) { r.faces[0][1] = 7; }, ErrorKind::BadValue, 308},
        {"face index past the end", [](Record& r) { r.objects[0][1] = 2; }, ErrorKind::BadValue, 348},
        {"face of two corners",
         [](Record& r) {
             // Face 0's length sits at 300, just after the face count at 296.
             r.faces[0] = {0, 1};
         },
         ErrorKind::BadCount, 300},
        {"face of five corners", [](Record& r) { r.faces[1].push_back(0); }, ErrorKind::BadCount, 316},
        {"corner index without its array", [](Record& r) { r.normals.clear(); }, ErrorKind::BadValue, 148},
    };
    // Each case starts from a fresh record, so changes never accumulate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r = triangleAndQuad();
        c.change(r);
        StreamBytes bytes = r.bytes();
        StreamReader stream(bytes.bytes);
        ExternalScene scene;
        scene.load(stream);
        ASSERT_TRUE(stream.failed());
        EXPECT_EQ(stream.error().kind, c.kind) << describe(stream.error());
        EXPECT_EQ(stream.error().place.offset, c.offset) << describe(stream.error());
        EXPECT_TRUE(scene.inputs.empty());
    }
}

TEST(ExternalScene, CountsThatCannotFitAreStreamErrors) {
    struct Case {
        const char* name;
        size_t at;  // the count's byte
        int32_t value;
    };
    // Each value overwrites a count already in the record. Offset 168 is corner 0's index count
    // and 340 is object 0's face count. The error is expected at the count itself.
    const Case cases[] = {
        {"negative position count", 0, -1},
        {"huge normal count", 88, 0x7fffffff},
        {"huge corner count", 152, 1 << 28},
        {"negative texture coordinate set count", 168, -3},
        {"huge object face count", 340, 1 << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamBytes bytes = triangleAndQuad().bytes();
        // Writes the four bytes of the new count, low byte first.
        for (int i = 0; i < 4; ++i) bytes.bytes[c.at + size_t(i)] = uint8_t(uint32_t(c.value) >> (8 * i));
        StreamReader stream(bytes.bytes);
        ExternalScene scene;
        scene.load(stream);
        ASSERT_TRUE(stream.failed());
        EXPECT_EQ(stream.error().kind, ErrorKind::BadCount) << describe(stream.error());
        EXPECT_EQ(stream.error().place.offset, c.at) << describe(stream.error());
    }
}

// The fixture supplies a 64 by 64 headless context and nothing else.
class ExternalSceneGLTest : public test::HeadlessGL<64, 64> {};

TEST_F(ExternalSceneGLTest, DrawsTheTriangleAndTheQuadInTheirColors) {
    StreamBytes bytes = triangleAndQuad().bytes();
    StreamReader stream(bytes.bytes);
    ExternalScene scene;
    scene.load(stream);
    ASSERT_FALSE(stream.failed());
    // This maps 32 pixels to a unit, so x = 0.2 falls at column 38.4.
    test::loadOrtho(-1, 1, -1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ScenePass pass;
    scene.draw(pass);
    std::vector<uint8_t> lighting(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, lighting.data());
    // After drawing in the default pass, every byte read back must still be zero.
    EXPECT_EQ(std::count(lighting.begin(), lighting.end(), 0), 64 * 64 * 4) << "no geometry in the lighting pass";
    pass.pass = 1;
    scene.draw(pass);
    std::vector<uint8_t> rgba(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // glReadPixels fills rows from the bottom, so y counts upward. Pixel (4, 4) centres at about
    // (-0.86, -0.86), below the triangle's diagonal.
    auto at = [&](int32_t x, int32_t y) { return rgba.data() + (size_t(y) * 64 + size_t(x)) * 4; };
    // Triangle: below its diagonal from (-0.2, -1) to (-1, 1), in red.
    EXPECT_EQ(at(4, 4)[0], 255);
    EXPECT_EQ(at(4, 4)[1], 0);
    // Pixel (20, 60) centres at (-0.36, 0.89), where the diagonal lies at x = -0.96, so the pixel
    // is outside the triangle.
    EXPECT_EQ(at(20, 60)[0], 0) << "above the triangle's diagonal";
    // Quad: x from 0.2 (column 38.4) to 1, in green.
    EXPECT_EQ(at(39, 32)[1], 255);
    EXPECT_EQ(at(39, 32)[0], 0);
    // Column 37 centres at x = 0.17, just left of the quad's edge at 0.2.
    EXPECT_EQ(at(37, 32)[1], 0);
    // Pixel (32, 32) centres at x = 0.016. That is right of the triangle, whose edge at this
    // height is near x = -0.61, and left of the quad.
    EXPECT_EQ(at(32, 32)[0] + at(32, 32)[1], 0) << "the gap between them";
}

}  // namespace
}  // namespace tarnwick
