// Tests of the mesh base: the vertex record, bounds, flat normals, clearing,
// and the immediate-mode emitters against a recording sink.
#include "mesh/ImmediateSink.h"
#include "mesh/MeshGenerators.h"
#include "mesh/MeshModifiers.h"
#include "mesh/MeshOperator.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::near;
using test::quadOf;
using test::triangleOf;
using test::vertexAt;

// The test copies the vertex into raw bytes and reads them back at fixed offsets: six floats for
// position and normal in bytes 0 to 23, four colour bytes at 24 to 27, and four floats from byte
// 28. Reordering or padding the fields of Vertex breaks this layout and fails here, not only a
// change of defaults.
TEST(Vertex, DefaultIsOriginFacingZInOpaqueBlack) {
    const Vertex v;
    // The bytes as GL reads them: 3 floats, 3 floats, 4 colour bytes, 4 floats.
    unsigned char bytes[sizeof(Vertex)];
    std::memcpy(bytes, &v, sizeof v);
    float floats[3 + 3];
    std::memcpy(floats, bytes, sizeof floats);
    // Position at the origin, then the normal (0, 0, 1).
    EXPECT_EQ(std::vector<float>(floats, floats + 6), (std::vector<float>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(bytes[24], 0);
    EXPECT_EQ(bytes[25], 0);
    EXPECT_EQ(bytes[26], 0);
    // The first three colour bytes are zero and the fourth is 255, matching the order r, g, b, a
    // that the recording sink below reads from Color.
    EXPECT_EQ(bytes[27], 255);
    float uvs[4];
    std::memcpy(uvs, bytes + 28, sizeof uvs);
    EXPECT_EQ(std::vector<float>(uvs, uvs + 4), (std::vector<float>{0, 0, 0, 0}));
}

// getBounds on an operator that has never executed must not run execute: the sphere stays dirty
// and generates no quads, yet both outputs are written.
TEST(MeshBounds, NeverExecutedMeshAnswersZerosWithoutExecuting) {
    Sphere sphere;
    sphere.segments.setValue({4, 4});
    sphere.radius.setValue({1, 1, 1});
    // Starting both outputs at 5 shows that getBounds overwrites them with zeros rather than
    // leaving them alone.
    Vec3 minimum{5, 5, 5}, size{5, 5, 5};
    sphere.getBounds(minimum, size);
    EXPECT_TRUE(near(minimum, {0, 0, 0}));
    EXPECT_TRUE(near(size, {0, 0, 0}));
    EXPECT_TRUE(sphere.isDirty());
    EXPECT_TRUE(sphere.mesh.quads.empty());
}

TEST(MeshBounds, CoverEveryList) {
    struct Case {
        const char* name;
        Mesh mesh;
        Vec3 minimum;
        Vec3 size;
    };
    Mesh onePoint;
    onePoint.points = {vertexAt({1, 2, 3})};
    Mesh mixed;
    mixed.points = {vertexAt({0, 0, 0})};
    mixed.strips = {LineStrip{{vertexAt({-4, 1, 1}), vertexAt({0, 7, 0})}}};
    mixed.triangles = {triangleOf({0, 0, -2}, {1, 0, 0}, {0, 1, 0})};
    mixed.quads = {quadOf({0, 0, 0}, {5, 0, 0}, {5, 1, 3}, {0, 1, 0})};
    // For the mixed mesh the minimum takes x -4 from the strip, y 0 and z -2 from the triangle;
    // the maximum takes x 5 and z 3 from the quad and y 7 from the strip, so the size is (5 - -4,
    // 7 - 0, 3 - -2) = (9, 7, 5). A lone point gives a zero size.
    const Case cases[] = {
        {"single point", onePoint, {1, 2, 3}, {0, 0, 0}},
        {"all four lists", mixed, {-4, 0, -2}, {9, 7, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleMesh source;
        source.mesh = c.mesh;
        Vec3 minimum, size;
        source.getBounds(minimum, size);
        EXPECT_TRUE(near(minimum, c.minimum));
        EXPECT_TRUE(near(size, c.size));
    }
}

// Changing size after execute leaves the cube dirty, so getBounds has to execute it again; a 4 by
// 6 by 8 cube centred on the origin gives a minimum of minus half the size, (-2, -3, -4).
TEST(MeshBounds, ExecuteFirstSoADirtyMeshIsRegenerated) {
    Cube cube;
    cube.segments.setValue({2, 2, 2});
    cube.size.setValue({2, 2, 2});
    cube.execute();
    cube.size.setValue({4, 6, 8});
    Vec3 minimum, size;
    cube.getBounds(minimum, size);
    EXPECT_TRUE(near(minimum, {-2, -3, -4}));
    EXPECT_TRUE(near(size, {4, 6, 8}));
}

// The hand-placed point alone would give a minimum of (1, 2, 3); zeros show that getBounds
// executed the dirty transform first and then measured the emptied mesh.
TEST(MeshBounds, AMeshEmptiedByItsExecuteAnswersZeros) {
    // A transform without an input empties itself when it executes.
    MeshTransform transform;
    transform.mesh.points = {vertexAt({1, 2, 3})};
    Vec3 minimum, size;
    transform.getBounds(minimum, size);
    EXPECT_TRUE(near(minimum, {0, 0, 0}));
    EXPECT_TRUE(near(size, {0, 0, 0}));
}

TEST(MeshOperator, ClearMeshKeepsTheUvSetCount) {
    SimpleMesh source;
    source.mesh.uvSetCount = 2;
    source.mesh.points = {Vertex{}};
    source.mesh.strips = {LineStrip{{Vertex{}, Vertex{}}}};
    source.mesh.triangles = {Triangle{}};
    source.mesh.quads = {Quad{}};
    // clearMesh must empty all four lists but leave uvSetCount at 2.
    source.clearMesh();
    EXPECT_TRUE(test::isEmpty(source.mesh));
    EXPECT_EQ(source.mesh.uvSetCount, 2);
}

TEST(FlatNormals, FacesGetTheirOutwardUnitNormalOthersAreKept) {
    SimpleMesh source;
    source.mesh.points = {vertexAt({0, 0, 0}, {7, 0, 0})};
    source.mesh.strips = {LineStrip{{vertexAt({0, 0, 0}, {0, 7, 0})}}};
    // Edges (0, 0, 2) and (2, 0, 0) from the first corner cross to (0, 4, 0), which normalises to
    // +Y.
    source.mesh.triangles = {triangleOf({0, 0, 0}, {0, 0, 2}, {2, 0, 0})};
    source.mesh.quads = {quadOf({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}),
                         // A collapsed edge, as at a sphere's pole: the diagonals still span the face.
                         quadOf({0, 0, 0}, {0, 3, 0}, {0, 3, 3}, {0, 0, 0})};
    source.computeFlatNormals();
    for (const Vertex& v : source.mesh.triangles[0].vertices) EXPECT_TRUE(near(v.normal, {0, 1, 0}));
    for (const Vertex& v : source.mesh.quads[0].vertices) EXPECT_TRUE(near(v.normal, {0, 0, 1}));
    for (const Vertex& v : source.mesh.quads[1].vertices) EXPECT_TRUE(near(v.normal, {1, 0, 0}));
    // The point and strip normals of length 7 come back unchanged, so neither list is recomputed
    // or normalised.
    EXPECT_TRUE(near(source.mesh.points[0].normal, {7, 0, 0}));
    EXPECT_TRUE(near(source.mesh.strips[0].vertices[0].normal, {0, 7, 0}));
}

// All three corners coincide, so the cross product is zero; normalising it would divide by zero.
// near also fails on NaN, since every comparison with NaN is false.
TEST(FlatNormals, ZeroAreaFaceGetsAZeroNormalNotNaN) {
    SimpleMesh source;
    source.mesh.triangles = {triangleOf({1, 1, 1}, {1, 1, 1}, {1, 1, 1})};
    source.computeFlatNormals();
    EXPECT_TRUE(near(source.mesh.triangles[0].vertices[0].normal, {0, 0, 0}));
}

// Each override appends one text line naming the call and its arguments, so a test can compare the
// full order of calls as a vector of strings.
class RecordingSink final : public ImmediateSink {
public:
    void begin(ImmediatePrimitive) override { calls.push_back("begin"); }
    void normal(Vec3 n) override { record("normal", {n.x, n.y, n.z}); }
    // The two colour overloads record different names, so a test can tell the byte path from the
    // float path.
    void color(Color c) override { record("color4ub", {float(c.r), float(c.g), float(c.b), float(c.a)}); }
    void color(Vec4 c) override { record("color4f", {c.x, c.y, c.z, c.w}); }
    void texCoord(Vec2 uv) override { record("texCoord", {uv.x, uv.y}); }
    void vertex(Vec3 p) override { record("vertex", {p.x, p.y, p.z}); }
    void end() override { calls.push_back("end"); }

    std::vector<std::string> calls;

private:
    void record(const char* name, std::initializer_list<float> values) {
        std::string call = name;
        // to_string prints six decimals and substr keeps the first four characters: 0.25 becomes
        // "0.25", 10 becomes "10.0" and 1 becomes "1.00".
        for (float v : values) call += " " + std::to_string(v).substr(0, 4);
        calls.push_back(call);
    }
};

TEST(ImmediateEmitters, SendNormalColorTexCoordThenPosition) {
    Vertex v = vertexAt({1, 2, 3}, {0, 1, 0});
    v.color = {10, 20, 30, 40};
    v.uv0 = {0.5f, 0.25f};
    RecordingSink bytes, floats;
    // The byte colour reaches the sink as raw 0 to 255 values, recorded here as 10.0 to 40.0.
    emitVertexByteColor(bytes, v.position, v.normal, v.color, v.uv0);
    emitVertexFloatColor(floats, v.position, v.normal, {0.5f, 0.25f, 1, 0}, v.uv0);
    // Both emitters must send normal, colour and texture coordinate before the position, which
    // comes last.
    EXPECT_EQ(bytes.calls, (std::vector<std::string>{"normal 0.00 1.00 0.00", "color4ub 10.0 20.0 30.0 40.0",
                                                     "texCoord 0.50 0.25", "vertex 1.00 2.00 3.00"}));
    EXPECT_EQ(floats.calls, (std::vector<std::string>{"normal 0.00 1.00 0.00", "color4f 0.50 0.25 1.00 0.00",
                                                      "texCoord 0.50 0.25", "vertex 1.00 2.00 3.00"}));
}

}  // namespace
}  // namespace tarnwick
