// Tests of MeshWireDeform: placing vertices in the path's frame with taper,
// twist and profile, the normals it carries along, and wrong wiring.
#include "mesh/MeshWireDeform.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tarnwick {
namespace {

using test::FunctionSpline;
using test::near;
using test::triangleOf;
using test::vertexAt;

// A straight path along X at twice the parameter.
Vec3 straightPath(float u) { return {2 * u, 0, 0}; }

// The defaults give along axis +Y, up +Z, unit thickness, no taper or twist, and a tangent step of
// 0. Each case's designated initialisers override single fields.
struct Setting {
    Vec3 alongAxis = {0, 1, 0};
    Vec3 upVector = {0, 0, 1};
    float thickness = 1;
    float thicknessSlope = 0;
    float twist = 0;
    float tangentStep = 0;
};

// Path start 0 and path scale 1 are the same for every test, so an input coordinate along the axis
// maps straight to a path parameter.
void configure(MeshWireDeform& deform, const Setting& s) {
    deform.alongAxis.setValue(s.alongAxis);
    deform.upVector.setValue(s.upVector);
    deform.pathStart.setValue(0);
    deform.pathScale.setValue(1);
    deform.tangentStep.setValue(s.tangentStep);
    deform.thickness.setValue(s.thickness);
    deform.thicknessSlope.setValue(s.thicknessSlope);
    deform.twist.setValue(s.twist);
}

TEST(MeshWireDeform, PlacesVerticesInThePathFrame) {
    struct Case {
        const char* name;
        Setting setting;
        bool withProfile;
        Vec3 input[3];
        Vec3 expected[3];
    };
    // On the straight path, input y of 1 reaches parameter 1, so (0, 1, 0) lands on (2, 0, 0);
    // input x maps to -Y and input z stays on +Z. With along axis (0, 0, 2), input z of 1 lands on
    // (4, 0, 0).
    const Case cases[] = {
        {"straight path", {}, false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {2, 0, 0}, {0, 0, 1}}},
        {"an explicit tangent step", {.tangentStep = 0.01f}, false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{0, -1, 0}, {2, 0, 0}, {0, 0, 1}}},
        {"taper, twist and profile", {.thicknessSlope = 0.5f, .twist = 90}, true, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{0, 0, -1.5f}, {2, 0, 0}, {0, -3, 0}}},
        {"a longer along axis stretches along the path",
         {.alongAxis = {0, 0, 2}, .upVector = {0, 1, 0}},
         false,
         {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}},
         {{4, 0, 0}, {0, 0, 0}, {0, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleMesh source;
        source.mesh.triangles = {triangleOf(c.input[0], c.input[1], c.input[2])};
        FunctionSpline path(straightPath);
        FunctionSpline profile([](float) { return Vec3{0.5f, 2, 0}; });
        MeshWireDeform deform;
        deform.appendInput(&source);
        deform.appendInput(&path);
        if (c.withProfile) deform.appendInput(&profile);
        configure(deform, c.setting);
        deform.execute();
        ASSERT_EQ(deform.mesh.triangles.size(), 1u);
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(v);
            // The looser tolerance of 1e-3 leaves room for a tangent taken by finite steps.
            EXPECT_TRUE(near(deform.mesh.triangles[0].vertices[v].position, c.expected[v], 1e-3f));
        }
    }
}

TEST(MeshWireDeform, NormalsFollowTheFrameScaledByThickness) {
    SimpleMesh source;
    source.mesh.triangles = {triangleOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1})};
    source.mesh.triangles[0].vertices[0].normal = {1, 0, 0};
    source.mesh.triangles[0].vertices[1].normal = {0, 1, 0};
    source.mesh.triangles[0].vertices[2].normal = {0, 0, 1};
    source.mesh.triangles[0].vertices[0].color = {1, 2, 3, 4};
    source.mesh.triangles[0].vertices[0].uv1 = {0.5f, 0.75f};
    FunctionSpline path(straightPath);
    MeshWireDeform deform;
    deform.appendInput(&source);
    deform.appendInput(&path);
    configure(deform, {.thickness = 3});
    deform.execute();
    const Triangle& out = deform.mesh.triangles[0];
    // The side normal +X comes out as -Y scaled by thickness 3, and the up normal +Z becomes (0,
    // 0, 3).
    EXPECT_TRUE(near(out.vertices[0].normal, {0, -3, 0}, 1e-3f));
    // The along-axis component becomes the unit tangent.
    EXPECT_TRUE(near(out.vertices[1].normal, {1, 0, 0}, 1e-3f));
    EXPECT_TRUE(near(out.vertices[2].normal, {0, 0, 3}, 1e-3f));
    // Colour and uv1 pass through unchanged.
    EXPECT_EQ(out.vertices[0].color, (Color{1, 2, 3, 4}));
    EXPECT_TRUE(near(out.vertices[0].uv1, {0.5f, 0.75f}));
}

TEST(MeshWireDeform, StripNormalsSkipTheBasisAndPointsStayPut) {
    // With along axis (0, 0, 2) and up (0, 1, 0) the basis's first axis is
    // -X, so a face normal +X maps to the negated frame side, a strip normal
    // (taken as local already) to the side itself.
    SimpleMesh source;
    source.mesh.points = {vertexAt({1, 2, 3}, {0, 1, 0})};
    source.mesh.strips = {LineStrip{{vertexAt({0, 0, 0}, {1, 0, 0})}}};
    source.mesh.triangles = {triangleOf({0, 0, 0}, {0, 0, 0}, {0, 0, 0})};
    source.mesh.triangles[0].vertices[0].normal = {1, 0, 0};
    FunctionSpline path(straightPath);
    MeshWireDeform deform;
    deform.appendInput(&source);
    deform.appendInput(&path);
    configure(deform, {.alongAxis = {0, 0, 2}, .upVector = {0, 1, 0}});
    deform.execute();
    // The strip normal +X, taken as already local, becomes the frame side +Z; the face normal +X
    // goes through the basis and lands on -Z.
    EXPECT_TRUE(near(deform.mesh.strips[0].vertices[0].normal, {0, 0, 1}, 1e-3f));
    EXPECT_TRUE(near(deform.mesh.triangles[0].vertices[0].normal, {0, 0, -1}, 1e-3f));
    ASSERT_EQ(deform.mesh.points.size(), 1u);
    // Points are not deformed: position and normal come out as they went in.
    EXPECT_TRUE(near(deform.mesh.points[0].position, {1, 2, 3}));
    EXPECT_TRUE(near(deform.mesh.points[0].normal, {0, 1, 0}));
}

TEST(MeshWireDeform, FacesAreRewrittenWholeOnEveryRun) {
    SimpleMesh source;
    source.mesh.triangles = {triangleOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1})};
    FunctionSpline path(straightPath);
    MeshWireDeform deform;
    deform.appendInput(&source);
    deform.appendInput(&path);
    configure(deform, {});
    deform.execute();
    source.mesh.triangles[0].vertices[0].color = {9, 9, 9, 9};
    // invalidate marks the source dirty so that the next execute reads it again.
    source.invalidate();
    deform.execute();
    // The new colour appears in the output, so every run copies whole vertices from the input
    // rather than updating positions in place.
    EXPECT_EQ(deform.mesh.triangles[0].vertices[0].color, (Color{9, 9, 9, 9}));
}

TEST(MeshWireDeform, AStandingPathCollapsesTheSectionOntoIt) {
    SimpleMesh source;
    source.mesh.quads = {test::quadOf({1, 0, 1}, {0, 1, 0}, {-1, 2, 0}, {0, 0, -1})};
    // A constant path has no tangent, and the expected positions show that the side and up offsets
    // vanish along with it.
    FunctionSpline path([](float) { return Vec3{5, 5, 5}; });
    MeshWireDeform deform;
    deform.appendInput(&source);
    deform.appendInput(&path);
    configure(deform, {.tangentStep = 0.1f});
    deform.execute();
    for (const Vertex& v : deform.mesh.quads[0].vertices) {
        EXPECT_TRUE(near(v.position, {5, 5, 5}));
        // The collapsed frame must still give finite normals.
        EXPECT_FALSE(std::isnan(v.normal.x) || std::isnan(v.normal.y) || std::isnan(v.normal.z));
    }
}

TEST(MeshWireDeform, WrongWiringGivesAnEmptyCleanMesh) {
    SimpleMesh source;
    source.mesh.points = {Vertex{}};
    source.mesh.triangles = {Triangle{}};
    FunctionSpline spline(straightPath);
    struct Case {
        const char* name;
        std::vector<Operator*> inputs;
    };
    // The cases miss, in turn, a path, the input limit, a spline in second place, a mesh in first
    // place and a spline in third place.
    const Case cases[] = {
        {"mesh only", {&source}},
        {"four inputs", {&source, &spline, &spline, &spline}},
        {"path that is not a spline", {&source, &source}},
        {"mesh that is not a mesh", {&spline, &spline}},
        {"profile that is not a spline", {&source, &spline, &source}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshWireDeform deform;
        for (Operator* input : c.inputs) deform.appendInput(input);
        // The quad placed beforehand must be cleared, so a failed run leaves no earlier output
        // behind.
        deform.mesh.quads = {Quad{}};
        deform.execute();
        EXPECT_TRUE(test::isEmpty(deform.mesh));
        // The failed run still counts as executed and leaves the operator clean.
        EXPECT_FALSE(deform.isDirty());
    }
}

}  // namespace
}  // namespace tarnwick
