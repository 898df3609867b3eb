// Tests of MeshSmoothNormals: the angle threshold with its 3.1415 degree
// conversion, the inclusive coincidence box, and agreement with a direct
// all-pairs evaluation of the same rule.
#include "mesh/MeshGenerators.h"
#include "mesh/MeshModifiers.h"
#include "mesh/MeshSmoothNormals.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick {
namespace {

using test::near;
using test::triangleOf;
using test::vertexAt;

// Zero counts as positive; the cube corners checked below have coordinates of plus or minus 1, so
// zero does not arise.
float sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// Three faces meet at right angles at each cube corner. At 90 the converted threshold lies just
// below the 90 degree spread, so every corner keeps its input face normal; at 91 the three are
// averaged.
TEST(MeshSmoothNormals, BoxCornersSmoothAt91DegreesButNotAt90) {
    for (int maxAngle : {90, 91}) {
        SCOPED_TRACE(maxAngle);
        Cube cube;
        cube.segments.setValue({2, 2, 2});
        cube.size.setValue({2, 2, 2});
        MeshSmoothNormals smooth;
        smooth.appendInput(&cube);
        smooth.maxAngle.setValue(maxAngle);
        smooth.execute();
        // Segments of 2 still yield one quad per face, so the cube's quads and the smoothed quads
        // line up index by index.
        ASSERT_EQ(smooth.mesh.quads.size(), 6u);
        for (size_t q = 0; q < 6; ++q) {
            for (const Vertex& v : smooth.mesh.quads[q].vertices) {
                const Vec3& p = v.position;
                if (maxAngle == 90) {
                    // The cube's own output carries the flat face normal on every corner, so its
                    // first corner serves as the expected value.
                    EXPECT_TRUE(near(v.normal, cube.mesh.quads[q].vertices[0].normal));
                } else {
                    // The mean of three unit axis normals, (1, 1, 1) / 3, normalised gives 1 /
                    // sqrt(3) on each axis, about 0.57735.
                    const float k = 0.57735f;
                    EXPECT_TRUE(near(v.normal, {k * sign(p.x), k * sign(p.y), k * sign(p.z)}));
                }
            }
        }
    }
}

TEST(MeshSmoothNormals, GathersCornersWithinTheToleranceInclusive) {
    // Two triangles meeting at one corner at 45 degrees: A faces +Z, B faces
    // (1, 0, 1) / sqrt(2); B's corner is moved by offset along X. The input
    // normals are all +Y, which a group keeps when it bends too far.
    const Vec3 faceA = {0, 0, 1};
    const Vec3 faceB = {0.70710678f, 0, 0.70710678f};
    // (0.3536, 0, 0.8536) normalised is about (0.3827, 0, 0.9239), halfway between the two faces.
    const Vec3 mean = normalize((faceA + faceB) * 0.5f);
    const Vec3 input = {0, 1, 0};
    struct Case {
        const char* name;
        float offset;
        int maxAngle;
        Vec3 cornerA;
        Vec3 cornerB;
    };
    // At 45 the two faces are exactly 45 degrees apart, but the converted threshold falls just
    // short of that, so the shared corners keep the input +Y. An offset of 0.001 lies on the edge
    // of the coincidence box and is still gathered.
    const Case cases[] = {
        {"coincident, within the angle", 0, 46, mean, mean},
        {"45 converts to just under 45 degrees", 0, 45, input, input},
        {"offset exactly at the tolerance", 0.001f, 46, mean, mean},
        // Each corner is then a group of its own and takes its face normal.
        {"offset beyond the tolerance", 0.0011f, 46, faceA, faceB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleMesh source;
        const float d = c.offset;
        source.mesh.triangles = {triangleOf({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                 triangleOf({d, 0, 0}, {d, -1, 0}, {d + 1, 0, -1})};
        for (Triangle& t : source.mesh.triangles) {
            for (Vertex& v : t.vertices) v.normal = input;
        }
        // A point and a strip vertex sit at the shared corner with normals of length 3; only face
        // corners are grouped, so these come out untouched.
        source.mesh.points = {vertexAt({0, 0, 0}, {3, 0, 0})};
        source.mesh.strips = {LineStrip{{vertexAt({0, 0, 0}, {0, 3, 0})}}};
        MeshSmoothNormals smooth;
        smooth.appendInput(&source);
        smooth.maxAngle.setValue(c.maxAngle);
        smooth.execute();
        const Mesh& out = smooth.mesh;
        EXPECT_TRUE(near(out.triangles[0].vertices[0].normal, c.cornerA));
        EXPECT_TRUE(near(out.triangles[1].vertices[0].normal, c.cornerB));
        // The second corners have no partner, so each forms a group of one with zero spread and
        // takes its face normal, even though its input was +Y.
        EXPECT_TRUE(near(out.triangles[0].vertices[1].normal, faceA));
        EXPECT_TRUE(near(out.triangles[1].vertices[1].normal, faceB));
        EXPECT_TRUE(near(out.points[0].normal, {3, 0, 0}));
        EXPECT_TRUE(near(out.strips[0].vertices[0].normal, {0, 3, 0}));
    }
}

// The rule evaluated directly: every corner against every other.
Mesh smoothedByAllPairs(const Mesh& input, int maxAngle) {
    // The reference works on a copy so that it can write normals through pointers into that copy's
    // own faces.
    Mesh mesh = input;
    // The pointers stay valid because no face list is resized after they are taken.
    std::vector<Vertex*> corners;
    std::vector<Vec3> faceNormal;
    for (Triangle& t : mesh.triangles) {
        for (Vertex& v : t.vertices) {
            corners.push_back(&v);
            // Each corner records its face's flat normal from positions, which smoothing never
            // moves, so the order of writes below cannot change these values.
            faceNormal.push_back(flatNormal(t));
        }
    }
    for (Quad& q : mesh.quads) {
        for (Vertex& v : q.vertices) {
            corners.push_back(&v);
            faceNormal.push_back(flatNormal(q));
        }
    }
    // The same degree conversion the operator applies, with the shared PI constant.
    const float threshold = float(maxAngle) * PI / 180.0f;
    std::vector<bool> processed(corners.size());
    for (size_t c = 0; c < corners.size(); ++c) {
        // A corner already in a group never seeds another group. The gather loop below does not
        // skip processed corners, though, so a corner near two seeds can be rewritten by the later
        // group.
        if (processed[c]) continue;
        const Vec3 p = corners[c]->position;
        std::vector<size_t> group;
        for (size_t o = 0; o < corners.size(); ++o) {
            const Vec3 q = corners[o]->position;
            // An inclusive box of half-width EPSILON on each axis around the seed; the seed always
            // falls inside it, so no group is ever empty.
            if (p.x - EPSILON <= q.x && q.x <= p.x + EPSILON && p.y - EPSILON <= q.y && q.y <= p.y + EPSILON &&
                p.z - EPSILON <= q.z && q.z <= p.z + EPSILON) {
                group.push_back(o);
            }
        }
        float spread = 0;
        Vec3 sum = ZERO;
        for (size_t a = 0; a < group.size(); ++a) {
            processed[group[a]] = true;
            sum = sum + faceNormal[group[a]];
            for (size_t b = a + 1; b < group.size(); ++b) {
                float d = dot(faceNormal[group[a]], faceNormal[group[b]]);
                // The range check skips dot products that rounding pushes past plus or minus 1,
                // and NaN from a zero face normal, since acos would return NaN for either.
                if (d >= -1 && d <= 1) spread = std::max(spread, std::acos(d));
            }
        }
        // Only a spread strictly above the threshold leaves the group's input normals; with
        // maxAngle -1 the threshold is negative, so no group is smoothed.
        if (threshold < spread) continue;
        const float n = float(group.size());
        // Dividing by the count before unitLength keeps the arithmetic of the mean, so the result
        // can match the operator exactly.
        const Vec3 smoothed = unitLength({sum.x / n, sum.y / n, sum.z / n});
        for (size_t member : group) corners[member]->normal = smoothed;
    }
    return mesh;
}

TEST(MeshSmoothNormals, AgreesWithAllPairsEvaluation) {
    // A sphere (with its collapsed poles), a coarse box and a wavy plane,
    // in grid order, overlapping where the box meets the sphere.
    Sphere sphere;
    sphere.segments.setValue({13, 9});
    sphere.radius.setValue({1, 1, 1});
    Cube box;
    box.segments.setValue({3, 2, 4});
    box.size.setValue({2, 2, 2});
    Plane plane;
    plane.segments.setValue({9, 9});
    plane.size.setValue({2, 2});
    MeshWave waves;
    waves.appendInput(&plane);
    waves.gain.setValue({1, 1, 1});
    waves.frequency1.setValue({0, 3, 0});
    waves.amplitude1.setValue({0, 0.3f, 0});
    MeshAdd all;
    all.appendInput(&sphere);
    all.appendInput(&box);
    all.appendInput(&waves);
    all.execute();
    // The face lists are replaced by one ordinary triangle and one collapsed to a single point,
    // which has a zero face normal and shares the corner (1, 0, 0) with the first.
    all.mesh.triangles = {triangleOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), triangleOf({1, 0, 0}, {1, 0, 0}, {1, 0, 0})};

    for (int maxAngle : {-1, 0, 10, 30, 60, 91, 180}) {
        SCOPED_TRACE(maxAngle);
        MeshSmoothNormals smooth;
        smooth.appendInput(&all);
        smooth.maxAngle.setValue(maxAngle);
        smooth.execute();
        // The reference runs on all.mesh, the very input the operator read.
        const Mesh expected = smoothedByAllPairs(all.mesh, maxAngle);
        ASSERT_EQ(smooth.mesh.quads.size(), expected.quads.size());
        ASSERT_EQ(smooth.mesh.triangles.size(), expected.triangles.size());
        int mismatches = 0;
        for (size_t q = 0; q < expected.quads.size(); ++q) {
            for (int c = 0; c < 4; ++c) {
                const Vec3 a = smooth.mesh.quads[q].vertices[c].normal, b = expected.quads[q].vertices[c].normal;
                // Normals are compared with != rather than near, so the operator must reproduce
                // the reference's arithmetic bit for bit.
                mismatches += a.x != b.x || a.y != b.y || a.z != b.z;
            }
        }
        for (size_t t = 0; t < expected.triangles.size(); ++t) {
            for (int c = 0; c < 3; ++c) {
                const Vec3 a = smooth.mesh.triangles[t].vertices[c].normal;
                const Vec3 b = expected.triangles[t].vertices[c].normal;
                mismatches += a.x != b.x || a.y != b.y || a.z != b.z;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace
}  // namespace tarnwick
