/*
 * Bends a mesh along a path spline. compute checks the wiring, brings the profile, mesh and path
 * inputs up to date, reserves the budget and sizes the output lists to the input's. It then builds
 * one WireFrame and sends every strip and face vertex through it: toLocal projects the position
 * onto side, along and second, the along coordinate picks the path parameter, and deform places
 * the other two in the cross-section there.
 */
#include "mesh/MeshWireDeform.h"

#include "spline/SplineOperator.h"

namespace tarnwick {

namespace {

SplineOperator* executedSpline(const Operator& owner, int32_t i) {
    auto* spline = owner.inputAs<SplineOperator>(i);
    if (spline && (spline->isDirty() || forceEvaluation)) spline->execute();
    return spline;
}

// The parameters of one execute, and the mapping they define.
struct WireFrame {
    SplineOperator& path;
    SplineOperator* profile;
    Vec3 upVector;
    Vec3 side;    // e0
    Vec3 along;   // alongAxis as given
    Vec3 second;  // e2
    float pathStart, pathScale, tangentStep, thickness, thicknessSlope, twist, twistSlope;

    // along is not normalised and second carries its length, so with alongAxis (0, 2, 0) and
    // upVector (0, 0, 1) side is (1, 0, 0), second is (0, 0, 2), and a vertex at (1, 3, 1) becomes
    // local (1, 6, 2).
    Vec3 toLocal(Vec3 v) const { return {dot(side, v), dot(along, v), dot(second, v)}; }

    Vec3 tangentAt(float u, Vec3 point) const {
        Vec3 difference = path.evaluate(u + tangentStep) - point;
        if (difference.x == 0 && difference.y == 0 && difference.z == 0) {
            difference = path.evaluate(u + EPSILON) - point;
        }
        return normalize(difference);
    }

    // Places a vertex given in local coordinates (x, along, z) and its local
    // normal into the path's frame.
    void deform(Vec3 local, Vec3 localNormal, Vertex& out) const {
        const float y = local.y;
        // With pathStart 0.5 and pathScale 0.1, local along 3 gives u = 0.8.
        const float u = pathStart + pathScale * y;
        const Vec3 point = path.evaluate(u);
        const Vec3 t = tangentAt(u, point);
        Vec3 s = normalize(cross(t, upVector));
        Vec3 w = cross(s, t);
        Vec3 offset = profile ? profile->evaluate(u) : ZERO;
        const float radius = thickness + thicknessSlope * y;
        // The profile's x offset widens the s direction and its y offset the w direction, each
        // added to the radius: thickness 1, slope 0.5 and along 2 give radius 2 before offsets.
        s = s * (offset.x + radius);
        w = w * (offset.y + radius);
        const float angle = twist + twistSlope * y;
        s = rotateAroundAxis(s, t, angle);
        w = rotateAroundAxis(w, t, angle);
        out.position = point + s * local.x + w * local.z;
        out.normal = s * localNormal.x + t * localNormal.y + w * localNormal.z;
    }
};

}  // namespace

void MeshWireDeform::compute() {
    const int32_t inputCount = inputs.size();
    if (inputCount < 2 || inputCount > 3) {
        clearMesh();
        return;
    }
    // Only the twist values are in degrees; thickness and path values are used as given.
    const float toRadians = PI / 180.0f;
    const Vec3 axis = alongAxis.getValue();
    const Vec3 up = upVector.getValue();
    const float start = pathStart.getValue(), scale = pathScale.getValue(), step = tangentStep.getValue();
    const float radius = thickness.getValue(), radiusSlope = thicknessSlope.getValue();
    const float turn = twist.getValue() * toRadians, turnSlope = twistSlope.getValue() * toRadians;

    SplineOperator* profile = inputCount == 3 ? executedSpline(*this, 2) : nullptr;
    const MeshOperator* source = executedInput(0);
    SplineOperator* path = executedSpline(*this, 1);
    // A profile slot that yields no spline empties the mesh too, rather than deforming without
    // one.
    if (!source || !path || (inputCount == 3 && !profile)) {
        clearMesh();
        return;
    }

    const Mesh& in = source->mesh;
    // A refusal has already emptied the mesh.
    if (!reserveVertices(vertexCount(in))) return;
    // Points are kept while their count matches, so changes to the input's points reach this mesh
    // only when the count changes.
    if (mesh.points.size() != in.points.size()) mesh.points = in.points;
    mesh.strips = in.strips;
    // Faces are only resized here; every field is written from the input below.
    if (mesh.triangles.size() != in.triangles.size()) mesh.triangles = std::vector<Triangle>(in.triangles.size());
    if (mesh.quads.size() != in.quads.size()) mesh.quads = std::vector<Quad>(in.quads.size());
    mesh.uvSetCount = in.uvSetCount;

    const Vec3 side = normalize(cross(axis, up));
    const WireFrame frame{.path = *path,
                          .profile = profile,
                          .upVector = up,
                          .side = side,
                          .along = axis,
                          .second = cross(side, axis),
                          .pathStart = start,
                          .pathScale = scale,
                          .tangentStep = step,
                          .thickness = radius,
                          .thicknessSlope = radiusSlope,
                          .twist = turn,
                          .twistSlope = turnSlope};

    // Strip normals enter the frame as they are, not brought into the basis.
    for (LineStrip& strip : mesh.strips) {
        for (Vertex& v : strip.vertices) frame.deform(frame.toLocal(v.position), v.normal, v);
    }
    // Faces are rewritten whole from the input, every field.
    auto deformFaceVertex = [&frame](Vertex& out, const Vertex& in) {
        // The input vertex is copied before out is overwritten, so the reads below do not depend
        // on whether out and in share storage.
        const Vertex source = in;
        out = source;
        frame.deform(frame.toLocal(source.position), frame.toLocal(source.normal), out);
    };
    for (size_t t = 0; t < in.triangles.size(); ++t) {
        for (int c = 0; c < 3; ++c) deformFaceVertex(mesh.triangles[t].vertices[c], in.triangles[t].vertices[c]);
    }
    for (size_t q = 0; q < in.quads.size(); ++q) {
        for (int c = 0; c < 4; ++c) deformFaceVertex(mesh.quads[q].vertices[c], in.quads[q].vertices[c]);
    }
}

}  // namespace tarnwick
