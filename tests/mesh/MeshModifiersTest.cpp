// Tests of MeshAdd, MeshMultiply, MeshTransform and MeshWave: list order,
// transform powers, the normal matrix, array reuse and wrong wiring.
#include "mesh/MeshModifiers.h"
#include "mesh/MeshSmoothNormals.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace tarnwick {
namespace {

using test::near;
using test::quadOf;
using test::triangleOf;
using test::vertexAt;

// Builds a vertex with vertexAt's defaults and then overrides its colour.
Vertex colored(Vec3 position, Color color) {
    Vertex v = vertexAt(position);
    v.color = color;
    return v;
}

TEST(MeshAdd, ConcatenatesEachListInInputOrder) {
    SimpleMesh a, b;
    a.mesh.points = {vertexAt({1, 0, 0}), vertexAt({2, 0, 0})};
    a.mesh.quads = {quadOf({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})};
    a.mesh.uvSetCount = 1;
    b.mesh.points = {vertexAt({3, 0, 0})};
    b.mesh.triangles = {triangleOf({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), triangleOf({0, 0, 5}, {1, 0, 5}, {0, 1, 5})};
    b.mesh.strips = {LineStrip{{vertexAt({9, 9, 9})}}};
    // The sum's uv set count is the largest among its inputs, here 2.
    b.mesh.uvSetCount = 2;
    MeshAdd add;
    add.appendInput(&a);
    add.appendInput(&b);
    add.execute();

    const Mesh& sum = add.mesh;
    ASSERT_EQ(sum.points.size(), 3u);
    // Points from a come first, then those from b.
    EXPECT_FLOAT_EQ(sum.points[0].position.x, 1);
    EXPECT_FLOAT_EQ(sum.points[1].position.x, 2);
    EXPECT_FLOAT_EQ(sum.points[2].position.x, 3);
    ASSERT_EQ(sum.triangles.size(), 2u);
    EXPECT_FLOAT_EQ(sum.triangles[1].vertices[0].position.z, 5);
    EXPECT_EQ(sum.quads.size(), 1u);
    ASSERT_EQ(sum.strips.size(), 1u);
    EXPECT_EQ(sum.strips[0].vertices.size(), 1u);
    EXPECT_EQ(sum.uvSetCount, 2);

    // The largest uv set count seen is kept when the inputs drop theirs.
    b.mesh.uvSetCount = 0;
    // invalidate marks b as changed, so add rebuilds on the next execute.
    b.invalidate();
    add.execute();
    // The inputs now declare 1 and 0 uv sets, yet 2 is kept from the earlier result.
    EXPECT_EQ(add.mesh.uvSetCount, 2);
}

TEST(MeshAdd, SkipsInputsThatAreNotMeshes) {
    SimpleMesh a;
    a.mesh.points = {vertexAt({1, 0, 0})};
    // A spline is not a mesh, so add passes over it and takes only a's point.
    test::FunctionSpline notAMesh([](float) { return Vec3{0, 0, 0}; });
    MeshAdd add;
    add.appendInput(&notAMesh);
    add.appendInput(&a);
    add.execute();
    EXPECT_EQ(add.mesh.points.size(), 1u);
}

TEST(MeshMultiply, CopiesFollowPowersOfTheTransform) {
    SimpleMesh source;
    source.mesh.points = {vertexAt({1, 0, 0})};
    source.mesh.triangles = {triangleOf({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    source.mesh.uvSetCount = 1;
    // Giving the normals unit length lets their later length show the scaling.
    for (Vertex& v : source.mesh.triangles[0].vertices) v.normal = {0, 0, 1};

    struct Case {
        const char* name;
        Vec3 translation;
        Vec3 scale;
        float pointX[3];
        float normalLength[3];
    };
    // Copy k carries the transform applied k times. A translation of 10 gives x of 1, 11 and 21,
    // while a scale of 2 gives 1, 2 and 4. Normals are scaled without renormalising, so their
    // lengths also grow to 1, 2 and 4.
    const Case cases[] = {
        {"translation accumulates", {10, 0, 0}, {1, 1, 1}, {1, 11, 21}, {1, 1, 1}},
        {"scale compounds, normals too", {0, 0, 0}, {2, 2, 2}, {1, 2, 4}, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshMultiply multiply;
        multiply.appendInput(&source);
        multiply.count.setValue(3);
        multiply.translation.setValue(c.translation);
        multiply.scale.setValue(c.scale);
        multiply.execute();
        ASSERT_EQ(multiply.mesh.points.size(), 3u);
        ASSERT_EQ(multiply.mesh.triangles.size(), 3u);
        EXPECT_EQ(multiply.mesh.uvSetCount, 1);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(near(multiply.mesh.points[size_t(k)].position, {c.pointX[k], 0, 0}));
            EXPECT_NEAR(length(multiply.mesh.triangles[size_t(k)].vertices[0].normal), c.normalLength[k], 1e-5);
        }
    }
}

TEST(MeshMultiply, RotationTurnsEachCopyFurther) {
    SimpleMesh source;
    source.mesh.points = {vertexAt({1, 0, 0}, {1, 0, 0})};
    MeshMultiply multiply;
    multiply.appendInput(&source);
    multiply.count.setValue(3);
    // About a quarter turn around z for each copy: copy 1 lands on (0,1,0) and copy 2 on (-1,0,0),
    // with the normal turning along.
    multiply.rotation.setValue({0, 0, 1.5707963f});
    multiply.scale.setValue({1, 1, 1});
    multiply.execute();
    ASSERT_EQ(multiply.mesh.points.size(), 3u);
    EXPECT_TRUE(near(multiply.mesh.points[1].position, {0, 1, 0}));
    EXPECT_TRUE(near(multiply.mesh.points[2].position, {-1, 0, 0}));
    EXPECT_TRUE(near(multiply.mesh.points[2].normal, {-1, 0, 0}));
}

TEST(MeshMultiply, CountsWithoutCopies) {
    struct Case {
        const char* name;
        int32_t count;
    };
    // Zero, negative and INT_MAX copies all end in an empty mesh.
    const Case cases[] = {{"zero", 0}, {"negative", -4}, {"beyond any allocation", INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleMesh source;
        source.mesh.points = {vertexAt({1, 0, 0})};
        source.mesh.quads = {Quad{}};
        MeshMultiply multiply;
        multiply.appendInput(&source);
        // The leftover point shows that the earlier output is cleared.
        multiply.mesh.points = {Vertex{}};
        multiply.count.setValue(c.count);
        multiply.execute();
        EXPECT_TRUE(test::isEmpty(multiply.mesh));
        EXPECT_FALSE(multiply.isDirty());
    }
}

TEST(MeshTransform, MapsPositionsWithTheMatrixAndNormalsWithItsBlock) {
    SimpleMesh source;
    source.mesh.points = {vertexAt({1, 0, 0}, {1, 0, 0})};
    source.mesh.strips = {LineStrip{{vertexAt({1, 0, 0}, {1, 0, 0})}}};
    source.mesh.triangles = {triangleOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1})};
    source.mesh.quads = {quadOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1})};
    source.mesh.triangles[0].vertices[0].normal = {1, 0, 0};
    source.mesh.quads[0].vertices[0].normal = {1, 0, 0};
    source.mesh.uvSetCount = 2;
    MeshTransform transform;
    transform.appendInput(&source);
    transform.translation.setValue({10, 0, 0});
    // Positions are scaled, then rotated, then translated. For (1,0,0) that gives (2,0,0), then
    // (0,2,0), then (10,2,0). For (0,1,0) it gives (0,1,0), then (-1,0,0), then (9,0,0).
    transform.rotation.setValue({0, 0, 1.5708f});
    transform.scale.setValue({2, 1, 1});
    transform.execute();

    const Mesh& out = transform.mesh;
    EXPECT_EQ(out.uvSetCount, 2);
    for (const Vertex* v : {&out.points[0], &out.strips[0].vertices[0], &out.triangles[0].vertices[0],
                            &out.quads[0].vertices[0]}) {
        EXPECT_TRUE(near(v->position, {10, 2, 0}));
        // Normals go through the same scale and rotation without translation, and are not
        // renormalised, so (1,0,0) becomes (0,2,0).
        EXPECT_TRUE(near(v->normal, {0, 2, 0}));
    }
    EXPECT_TRUE(near(out.quads[0].vertices[1].position, {9, 0, 0}));
}

// Arrays whose size matches the input's are kept, and only positions (and
// normals) are recomputed: a colour change of the input does not pass through
// until a count changes. Strips are always copied afresh.
TEST(PositionModifiers, KeepEqualSizedArraysAndTheirOtherFields) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<MeshOperator>()> make;
    };
    const Case cases[] = {
        {"MeshTransform",
         [] {
             auto op = std::make_unique<MeshTransform>();
             op->scale.setValue({1, 1, 1});
             return std::unique_ptr<MeshOperator>(std::move(op));
         }},
        {"MeshWave",
         [] {
             auto op = std::make_unique<MeshWave>();
             op->gain.setValue({1, 1, 1});
             return std::unique_ptr<MeshOperator>(std::move(op));
         }},
    };
    const Color red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleMesh source;
        source.mesh.points = {colored({1, 0, 0}, red)};
        source.mesh.strips = {LineStrip{{colored({1, 0, 0}, red)}}};
        source.mesh.triangles = {
            Triangle{colored({0, 0, 0}, red), colored({1, 0, 0}, red), colored({0, 1, 0}, red)}};
        auto op = c.make();
        op->appendInput(&source);
        op->execute();

        // Counts stay the same here, so only positions follow: the point moves to x=2 but stays
        // red. Strips are recopied and turn blue.
        source.mesh.points[0] = colored({2, 0, 0}, blue);
        source.mesh.strips[0].vertices[0].color = blue;
        for (Vertex& v : source.mesh.triangles[0].vertices) v.color = blue;
        source.invalidate();
        // Invalidating the source makes the operator dirty.
        ASSERT_TRUE(op->isDirty());
        op->execute();
        EXPECT_TRUE(near(op->mesh.points[0].position, {2, 0, 0}));
        EXPECT_EQ(op->mesh.points[0].color, red);
        EXPECT_EQ(op->mesh.triangles[0].vertices[0].color, red);
        EXPECT_EQ(op->mesh.strips[0].vertices[0].color, blue);

        // A new count brings the whole array across.
        source.mesh.points.push_back(colored({3, 0, 0}, blue));
        source.invalidate();
        op->execute();
        ASSERT_EQ(op->mesh.points.size(), 2u);
        EXPECT_EQ(op->mesh.points[0].color, blue);
        EXPECT_EQ(op->mesh.triangles[0].vertices[0].color, red);
    }
}

TEST(MeshWave, UnitGainAloneReproducesThePositions) {
    SimpleMesh source;
    source.mesh.points = {vertexAt({1.5f, -2, 3})};
    source.mesh.quads = {quadOf({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})};
    source.mesh.quads[0].vertices[2].normal = {5, 5, 5};
    MeshWave wave;
    wave.appendInput(&source);
    // With only the gain set, positions must come back bit for bit. The quad's normals are
    // recomputed from its face in the z=0 plane, replacing the (5,5,5).
    wave.gain.setValue({1, 1, 1});
    wave.execute();
    EXPECT_EQ(wave.mesh.points[0].position.x, 1.5f);
    EXPECT_EQ(wave.mesh.points[0].position.y, -2.0f);
    EXPECT_EQ(wave.mesh.points[0].position.z, 3.0f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(near(wave.mesh.quads[0].vertices[c].position, source.mesh.quads[0].vertices[c].position));
        EXPECT_TRUE(near(wave.mesh.quads[0].vertices[c].normal, {0, 0, 1}));
    }
}

TEST(MeshWave, EachAxisWavesAlongTheOtherTwoOfTheInput) {
    SimpleMesh source;
    source.mesh.points = {vertexAt({1, 2, 3}, {0, 7, 0})};
    MeshWave wave;
    wave.appendInput(&source);
    wave.offset.setValue({1, 2, 3});
    wave.gain.setValue({2, 2, 2});
    wave.phase1.setValue({0.1f, 0.2f, 0.3f});
    wave.frequency1.setValue({1, 2, 3});
    wave.amplitude1.setValue({1, 1, 1});
    wave.frequency2.setValue({1, 1, 1});
    wave.amplitude2.setValue({0.5f, 0.5f, 0.5f});
    wave.execute();
    // x follows y then z; y follows x then z; z follows x then y.
    const Vec3 expected = {float(2 * 1 + 1 + std::sin(2 * 1 + 0.1) + 0.5 * std::sin(3.0)),
                           float(2 * 2 + 2 + std::sin(1 * 2 + 0.2) + 0.5 * std::sin(3.0)),
                           float(2 * 3 + 3 + std::sin(1 * 3 + 0.3) + 0.5 * std::sin(2.0))};
    // Take x as an example: gain 2 times 1, plus offset 1, plus sin of frequency1.x 1 times y 2
    // plus 0.1, plus 0.5 times sin of z 3. The other two axes follow the same pattern with their
    // own pair of coordinates.
    EXPECT_TRUE(near(wave.mesh.points[0].position, expected));
    // The point's normal is passed through unchanged.
    EXPECT_TRUE(near(wave.mesh.points[0].normal, {0, 7, 0}));
}

// Modifiers that need exactly one mesh input give an empty mesh, and are
// clean, with none or two.
TEST(SingleInputModifiers, WrongInputCountGivesAnEmptyCleanMesh) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<MeshOperator>()> make;
    };
    const Case cases[] = {
        {"MeshMultiply",
         [] {
             auto op = std::make_unique<MeshMultiply>();
             op->count.setValue(2);
             return std::unique_ptr<MeshOperator>(std::move(op));
         }},
        {"MeshTransform", [] { return std::unique_ptr<MeshOperator>(std::make_unique<MeshTransform>()); }},
        {"MeshWave", [] { return std::unique_ptr<MeshOperator>(std::make_unique<MeshWave>()); }},
        {"MeshSmoothNormals", [] { return std::unique_ptr<MeshOperator>(std::make_unique<MeshSmoothNormals>()); }},
    };
    // a and b are both meshes, so two inputs are one too many.
    SimpleMesh a, b;
    a.mesh.points = {Vertex{}};
    b.mesh.quads = {Quad{}};
    for (const Case& c : cases) {
        for (int inputCount : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(inputCount) + " inputs");
            auto op = c.make();
            if (inputCount == 2) {
                op->appendInput(&a);
                op->appendInput(&b);
            }
            // The leftover triangle shows that the earlier output is cleared.
            op->mesh.triangles = {Triangle{}};
            op->execute();
            EXPECT_TRUE(test::isEmpty(op->mesh));
            EXPECT_FALSE(op->isDirty());
        }
    }
}

TEST(SingleInputModifiers, AnInputOfAnotherKindCountsAsMissing) {
    test::FunctionSpline notAMesh([](float) { return Vec3{1, 1, 1}; });
    MeshTransform transform;
    transform.appendInput(&notAMesh);
    // The spline counts as no mesh input at all, and the leftover point is cleared.
    transform.mesh.points = {Vertex{}};
    transform.execute();
    EXPECT_TRUE(test::isEmpty(transform.mesh));
}

}  // namespace
}  // namespace tarnwick
