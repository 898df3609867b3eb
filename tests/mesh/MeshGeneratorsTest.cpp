// Tests of the primitive generators: corner orders, texture layouts and
// normals of each shape, and counts at and beyond the edges of the domain.
#include "mesh/MeshGenerators.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace tarnwick {
namespace {

using test::near;

// Close to one third; the cross layout's rows are a third of the texture high, and near absorbs
// the shortfall.
constexpr float THIRD = 0.33333f;

TEST(Cube, SingleCellFacesComeInOrderWithCrossLayoutTexture) {
    Cube cube;
    // Segment counts are vertices per axis, so 2 on each axis gives a single cell on each face and
    // 6 quads.
    cube.segments.setValue({2, 2, 2});
    // Corners come out at half the size, plus or minus 1, 2 and 3.
    cube.size.setValue({2, 4, 6});
    cube.execute();
    EXPECT_FALSE(cube.isDirty());

    struct Face {
        const char* name;
        Vec3 normal;
        Vec3 corners[4];
        Vec2 uvs[4];
    };
    // The middle row of the texture holds front, right, back and left at u 0, 0.25, 0.5 and 0.75.
    // Bottom sits below the front square and top above it.
    const Face faces[] = {
        {"front", {0, 0, 1}, {{-1, -2, 3}, {1, -2, 3}, {1, 2, 3}, {-1, 2, 3}},
         {{0, THIRD}, {0.25f, THIRD}, {0.25f, 2 * THIRD}, {0, 2 * THIRD}}},
        {"back", {0, 0, -1}, {{1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}, {1, 2, -3}},
         {{0.5f, THIRD}, {0.75f, THIRD}, {0.75f, 2 * THIRD}, {0.5f, 2 * THIRD}}},
        {"left", {-1, 0, 0}, {{-1, -2, 3}, {-1, 2, 3}, {-1, 2, -3}, {-1, -2, -3}},
         {{1, THIRD}, {1, 2 * THIRD}, {0.75f, 2 * THIRD}, {0.75f, THIRD}}},
        {"right", {1, 0, 0}, {{1, -2, 3}, {1, -2, -3}, {1, 2, -3}, {1, 2, 3}},
         {{0.25f, THIRD}, {0.5f, THIRD}, {0.5f, 2 * THIRD}, {0.25f, 2 * THIRD}}},
        {"bottom", {0, -1, 0}, {{1, -2, 3}, {-1, -2, 3}, {-1, -2, -3}, {1, -2, -3}},
         {{0.25f, THIRD}, {0, THIRD}, {0, 0}, {0.25f, 0}}},
        {"top", {0, 1, 0}, {{-1, 2, 3}, {1, 2, 3}, {1, 2, -3}, {-1, 2, -3}},
         {{0, 1 - THIRD}, {0.25f, 1 - THIRD}, {0.25f, 1}, {0, 1}}},
    };
    // ASSERT stops the test before quads[f] could index past a shorter list.
    ASSERT_EQ(cube.mesh.quads.size(), 6u);
    for (size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(faces[f].name);
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            const Vertex& v = cube.mesh.quads[f].vertices[c];
            EXPECT_TRUE(near(v.position, faces[f].corners[c]));
            EXPECT_TRUE(near(v.uv0, faces[f].uvs[c]));
            EXPECT_TRUE(near(v.normal, faces[f].normal));
            // Generators leave the second uv set at zero and the colour at DEFAULT_COLOR.
            EXPECT_TRUE(near(v.uv1, {0, 0}));
            EXPECT_EQ(v.color, DEFAULT_COLOR);
        }
    }
}

TEST(Cube, RowsOfSideFacesComeBeforeBottomAndTop) {
    Cube cube;
    // Three, four and five vertices give 2, 3 and 4 cells. The sides are 2×(2×3)+2×(4×3)=36 quads,
    // bottom and top are 2×(2×4)=16, which totals 52.
    cube.segments.setValue({3, 4, 5});
    cube.size.setValue({1, 1, 1});
    cube.execute();
    ASSERT_EQ(cube.mesh.quads.size(), 52u);
    // One row: 2 cells of front/back pairs, then 4 cells of left/right pairs.
    const Vec3 row[] = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0},
                        {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (size_t q = 0; q < 36; ++q) {
        SCOPED_TRACE(q);
        // q % 12 is the place in the row and q / 12 the row. For example q=13 is a back face in
        // row 1, starting at y=1/3-0.5≈-0.167.
        EXPECT_TRUE(near(cube.mesh.quads[q].vertices[0].normal, row[q % 12]));
        // Row i spans y from i/3 - 0.5 to (i + 1)/3 - 0.5.
        EXPECT_NEAR(cube.mesh.quads[q].vertices[0].position.y, float(q / 12) / 3 - 0.5f, 1e-5);
    }
    for (size_t q = 36; q < 52; ++q) {
        SCOPED_TRACE(q);
        // The 16 bottom and top quads alternate, starting with bottom, one pair per cell of the 2
        // by 4 grid.
        EXPECT_TRUE(near(cube.mesh.quads[q].vertices[0].normal, q % 2 == 0 ? Vec3{0, -1, 0} : Vec3{0, 1, 0}));
    }
}

TEST(Sphere, RingsRunFromTheLowerPoleAndTheSeamTakesUOne) {
    Sphere sphere;
    // Five by three gives 4 columns and 2 rings, so 8 quads. u steps by 1/5 per column and v by
    // 0.5 per ring.
    sphere.segments.setValue({5, 3});
    // Radii apply per axis: the lower pole sits at y=-2 and the equator crosses x at 1.
    sphere.radius.setValue({1, 2, 3});
    sphere.execute();
    const auto& quads = sphere.mesh.quads;
    ASSERT_EQ(quads.size(), 8u);
    const float u[] = {0, 0.2f, 0.4f, 0.6f};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const Quad& q = quads[size_t(j)];
        EXPECT_TRUE(near(q.vertices[0].uv0, {u[j], 0}));
        EXPECT_TRUE(near(q.vertices[1].uv0, {u[j], 0.5f}));
        // The last column wraps back to column 0's position, but its u is 1 rather than 0.8.
        const float nextU = j == 3 ? 1.0f : u[j + 1];
        EXPECT_TRUE(near(q.vertices[2].uv0, {nextU, 0.5f}));
        EXPECT_TRUE(near(q.vertices[3].uv0, {nextU, 0}));
        EXPECT_TRUE(near(q.vertices[0].position, {0, -2, 0}));
    }
    // The seam corners sit on column 0 although their u is 1.
    EXPECT_TRUE(near(quads[3].vertices[2].position, quads[0].vertices[1].position));
    // Column 0 on the equator lies on the x axis at the x radius.
    EXPECT_TRUE(near(quads[0].vertices[1].position, {1, 0, 0}, 1e-3f));
    // The second ring ends next to the upper pole (3.1415 falls short of pi).
    EXPECT_TRUE(near(quads[4].vertices[1].position, {0, 2, 0}, 1e-3f));
}

TEST(Sphere, FaceNormalsPointOutward) {
    Sphere sphere;
    // Nine by seven vertices give 8 by 6 cells, so 48 quads.
    sphere.segments.setValue({9, 7});
    sphere.radius.setValue({1, 1, 1});
    sphere.execute();
    ASSERT_EQ(sphere.mesh.quads.size(), 48u);
    for (const Quad& q : sphere.mesh.quads) {
        Vec3 centre = (q.vertices[0].position + q.vertices[1].position + q.vertices[2].position +
                       q.vertices[3].position) *
                      0.25f;
        // A positive dot product with the quad's centre means the normal points away from the
        // origin. Only corner 0's normal is checked.
        EXPECT_GT(dot(q.vertices[0].normal, centre), 0.0f);
    }
}

TEST(Sphere, TooFewSegmentsKeepsTheMeshAndStaysDirty) {
    Sphere sphere;
    // One vertex around cannot make a sphere. Unlike the counts in
    // CountsOutsideTheDomainGiveEmptyLists, this keeps the old mesh and leaves the operator dirty.
    sphere.segments.setValue({1, 5});
    // The earlier contents let the test see that the mesh was kept.
    sphere.mesh.quads = {test::quadOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1})};
    sphere.execute();
    EXPECT_TRUE(sphere.isDirty());
    ASSERT_EQ(sphere.mesh.quads.size(), 1u);
    EXPECT_TRUE(near(sphere.mesh.quads[0].vertices[3].position, {1, 1, 1}));
}

TEST(Cylinder, CapsFaceAlongTheAxisAndTheWallHasRows) {
    Cylinder cylinder;
    // Four vertices around and three along the axis give 4 triangles per cap and 4×2 wall quads. A
    // height of 2 puts the caps at z=-1 and z=1.
    cylinder.segments.setValue({4, 3});
    cylinder.height.setValue(2);
    cylinder.radius.setValue(6);
    cylinder.execute();
    const Mesh& mesh = cylinder.mesh;
    ASSERT_EQ(mesh.triangles.size(), 8u);
    ASSERT_EQ(mesh.quads.size(), 8u);
    for (size_t t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        // The first four triangles form the lower cap and the next four the upper cap, each with a
        // normal along its own side of z.
        const float z = t < 4 ? -1.0f : 1.0f;
        const Triangle& triangle = mesh.triangles[t];
        for (const Vertex& v : triangle.vertices) {
            EXPECT_FLOAT_EQ(v.position.z, z);
            EXPECT_TRUE(near(v.normal, {0, 0, z}));
            // Cylinders write no texture coordinates; every uv0 stays at zero.
            EXPECT_TRUE(near(v.uv0, {0, 0}));
        }
        // The centre is the last corner below and the first above.
        EXPECT_TRUE(near(triangle.vertices[t < 4 ? 2 : 0].position, {0, 0, z}));
    }
    for (size_t q = 0; q < 8; ++q) {
        SCOPED_TRACE(q);
        const Quad& quad = mesh.quads[q];
        // Quads 0 to 3 form the lower wall row, from z -1 to 0, and quads 4 to 7 the upper row,
        // from 0 to 1.
        const float low = q < 4 ? -1.0f : 0.0f;
        EXPECT_FLOAT_EQ(quad.vertices[0].position.z, low);
        EXPECT_FLOAT_EQ(quad.vertices[1].position.z, low);
        EXPECT_FLOAT_EQ(quad.vertices[2].position.z, low + 1);
        EXPECT_FLOAT_EQ(quad.vertices[3].position.z, low + 1);
        // The first two corners, with z dropped, point from the axis out through the middle of the
        // quad's lower edge.
        Vec3 outward = quad.vertices[0].position + quad.vertices[1].position;
        outward.z = 0;
        EXPECT_GT(dot(quad.vertices[0].normal, outward), 0.0f);
        for (const Vertex& v : quad.vertices) EXPECT_TRUE(near(v.uv0, {0, 0}));
    }
    // Corners start at angle 0 on the x axis and step a quarter turn, so the second lies on y at
    // radius 6.
    EXPECT_TRUE(near(mesh.quads[0].vertices[0].position, {6, 0, -1}));
    EXPECT_TRUE(near(mesh.quads[0].vertices[1].position, {0, 6, -1}, 2e-3f));
}

TEST(Plane, GridFacesUpWithFractionalTextureCoordinates) {
    Plane plane;
    // Three by three vertices give 2 by 2 cells. A size of 2 by 4 spans x from -1 to 1 and z over
    // 4 units.
    plane.segments.setValue({3, 3});
    plane.size.setValue({2, 4});
    plane.execute();
    ASSERT_EQ(plane.mesh.quads.size(), 4u);
    // In the first cell v falls from 0.5 at z=0 to 0 at z=-2, so v runs against z.
    const Vec3 corners[] = {{-1, 0, 0}, {0, 0, 0}, {0, 0, -2}, {-1, 0, -2}};
    const Vec2 uvs[] = {{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const Vertex& v = plane.mesh.quads[0].vertices[c];
        EXPECT_TRUE(near(v.position, corners[c]));
        EXPECT_TRUE(near(v.uv0, uvs[c]));
        EXPECT_TRUE(near(v.normal, {0, 1, 0}));
    }
    // x runs fastest.
    EXPECT_TRUE(near(plane.mesh.quads[1].vertices[0].position, {0, 0, 0}));
    // After the two quads along x, the second row starts back at x=-1, at z=2.
    EXPECT_TRUE(near(plane.mesh.quads[2].vertices[0].position, {-1, 0, 2}));
}

TEST(Line, VerticesSpreadEvenlyAlongX) {
    Line line;
    // A count of 4 gives 5 vertices. A length of 6 puts them 1.5 apart from x=-3, and the uv steps
    // by (0.8, 0.3)/4=(0.2, 0.075).
    line.count.setValue(4);
    line.length.setValue(6);
    line.uvStart.setValue({0.1f, 0.2f});
    line.uvEnd.setValue({0.9f, 0.5f});
    line.execute();
    ASSERT_EQ(line.mesh.strips.size(), 1u);
    const auto& vertices = line.mesh.strips[0].vertices;
    ASSERT_EQ(vertices.size(), 5u);
    const float x[] = {-3, -1.5f, 0, 1.5f, 3};
    const Vec2 uv[] = {{0.1f, 0.2f}, {0.3f, 0.275f}, {0.5f, 0.35f}, {0.7f, 0.425f}, {0.9f, 0.5f}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(vertices[i].position, {x[i], 0, 0}));
        EXPECT_TRUE(near(vertices[i].uv0, uv[i]));
        EXPECT_TRUE(near(vertices[i].normal, {0, 0, 1}));
    }
}

TEST(Line, CountsWithoutSegments) {
    struct Case {
        const char* name;
        int32_t count;
        size_t vertices;
    };
    // A count of zero still gives one vertex, at the centre with uvStart. Negative counts and
    // INT_MAX give a strip with no vertices, but the strip itself is always present.
    const Case cases[] = {{"zero: one vertex", 0, 1}, {"negative", -3, 0}, {"beyond any allocation", INT_MAX, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.count.setValue(c.count);
        line.length.setValue(6);
        line.uvStart.setValue({0.1f, 0.2f});
        line.uvEnd.setValue({0.9f, 0.5f});
        line.execute();
        ASSERT_EQ(line.mesh.strips.size(), 1u);
        ASSERT_EQ(line.mesh.strips[0].vertices.size(), c.vertices);
        // Only the single-vertex case has a vertex to inspect.
        if (c.vertices == 1) {
            EXPECT_TRUE(near(line.mesh.strips[0].vertices[0].position, {0, 0, 0}));
            EXPECT_TRUE(near(line.mesh.strips[0].vertices[0].uv0, {0.1f, 0.2f}));
        }
    }
}

TEST(Line, IgnoresParameterChangesUntilEvaluationIsForced) {
    Line line;
    line.count.setValue(2);
    line.execute();
    // Setting a parameter after execute does not make the line dirty, so the next execute keeps
    // the 3 vertices.
    line.count.setValue(5);
    EXPECT_FALSE(line.isDirty());
    line.execute();
    EXPECT_EQ(line.mesh.strips[0].vertices.size(), 3u);

    // forceEvaluation is global and makes execute rebuild even when clean. It is reset at once so
    // that later tests are not affected.
    forceEvaluation = true;
    line.execute();
    forceEvaluation = false;
    EXPECT_EQ(line.mesh.strips[0].vertices.size(), 6u);
}

TEST(Point, OneDefaultVertex) {
    Point point;
    point.execute();
    ASSERT_EQ(point.mesh.points.size(), 1u);
    const Vertex& v = point.mesh.points[0];
    EXPECT_TRUE(near(v.position, {0, 0, 0}));
    EXPECT_TRUE(near(v.normal, {0, 0, 1}));
    EXPECT_EQ(v.color, DEFAULT_COLOR);
}

TEST(Generators, RebuildOnlyTheListsTheyWrite) {
    Cube cube;
    cube.segments.setValue({2, 2, 2});
    // Points and strips are lists a cube does not write, so their earlier contents survive
    // execute.
    cube.mesh.points = {test::vertexAt({1, 2, 3})};
    cube.mesh.strips = {LineStrip{{Vertex{}}}};
    cube.execute();
    EXPECT_EQ(cube.mesh.points.size(), 1u);
    EXPECT_EQ(cube.mesh.strips.size(), 1u);
    EXPECT_EQ(cube.mesh.quads.size(), 6u);
}

// Segment counts below one vertex on an axis, and counts whose lists would
// not fit in memory, give empty lists rather than garbage or a crash.
TEST(Generators, CountsOutsideTheDomainGiveEmptyLists) {
    struct Case {
        const char* name;
        // A factory rather than an object, so each case runs on a freshly built operator.
        std::function<std::unique_ptr<MeshOperator>()> make;
        size_t triangles;
        size_t quads;
    };
    // Each helper captures the segment counts by value and returns a factory for its shape.
    auto cube = [](Int3 segments) {
        return [segments] {
            auto op = std::make_unique<Cube>();
            op->segments.setValue(segments);
            op->size.setValue({1, 1, 1});
            return std::unique_ptr<MeshOperator>(std::move(op));
        };
    };
    auto sphere = [](Int2 segments) {
        return [segments] {
            auto op = std::make_unique<Sphere>();
            op->segments.setValue(segments);
            op->radius.setValue({1, 1, 1});
            return std::unique_ptr<MeshOperator>(std::move(op));
        };
    };
    auto cylinder = [](Int2 segments) {
        return [segments] {
            auto op = std::make_unique<Cylinder>();
            op->segments.setValue(segments);
            op->height.setValue(1);
            op->radius.setValue(1);
            return std::unique_ptr<MeshOperator>(std::move(op));
        };
    };
    auto plane = [](Int2 segments) {
        return [segments] {
            auto op = std::make_unique<Plane>();
            op->segments.setValue(segments);
            op->size.setValue({1, 1});
            return std::unique_ptr<MeshOperator>(std::move(op));
        };
    };
    // A cube one vertex across x keeps only the left and right faces, one cell each. A cylinder
    // with 3 vertices around and fewer than two along the axis keeps 3 triangles per cap and no
    // wall.
    const Case cases[] = {
        {"cube with one vertex across x: side faces only", cube({1, 2, 2}), 0, 2},
        {"cube with no vertex across x", cube({0, 2, 2}), 0, 0},
        {"cube with all axes zero", cube({0, 0, 0}), 0, 0},
        {"cube with negative axes", cube({-5, -5, -5}), 0, 0},
        {"cube with the most negative count", cube({INT_MIN, 2, 2}), 0, 0},
        {"cube too large to allocate", cube({100000, 100000, 100000}), 0, 0},
        {"sphere too large to allocate", sphere({5000, 5000}), 0, 0},
        {"sphere at the int limit", sphere({INT_MAX, INT_MAX}), 0, 0},
        {"cylinder with negative segments", cylinder({-1, 3}), 0, 0},
        {"cylinder with negative segments and rows", cylinder({-1, -1}), 0, 0},
        {"cylinder without rows: caps only", cylinder({3, 0}), 6, 0},
        {"cylinder with one row vertex: caps only", cylinder({3, 1}), 6, 0},
        {"cylinder without segments", cylinder({0, 5}), 0, 0},
        {"cylinder too large to allocate", cylinder({INT_MAX, 2}), 0, 0},
        {"plane with both axes zero", plane({0, 0}), 0, 0},
        {"plane with a negative axis", plane({-2, 3}), 0, 0},
        {"plane with one vertex across x", plane({1, 5}), 0, 0},
        {"plane at the int limit", plane({INT_MAX, INT_MAX}), 0, 0},
        {"plane at the most negative count", plane({INT_MIN, INT_MIN}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = c.make();
        op->execute();
        // Every case here leaves the operator clean, in contrast to a sphere with too few
        // segments.
        EXPECT_FALSE(op->isDirty());
        EXPECT_EQ(op->mesh.triangles.size(), c.triangles);
        EXPECT_EQ(op->mesh.quads.size(), c.quads);
    }
}

}  // namespace
}  // namespace tarnwick
