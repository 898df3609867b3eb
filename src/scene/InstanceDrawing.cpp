/*
 * Sends each placed instance's mesh to an immediate-mode sink, with positions moved by its vertex
 * matrix and normals turned by its normal matrix. It also writes every drawn vertex into the
 * record's current row, where the trail code reads it. The keep pointers index straight into
 * current.points and current.vertices without resizing, so fitMesh must already have sized them
 * for the mesh. Strip, triangle and quad passes fill current.vertices starting at 0,
 * triangleOffset and quadOffset.
 */
#include "scene/InstanceDrawing.h"

#include "mesh/Mesh.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Enumerators not matched by a case fall back to points.
GLenum instancePrimitive(ImmediatePrimitive primitive) {
    switch (primitive) {
    case ImmediatePrimitive::Points: return GL_POINTS;
    case ImmediatePrimitive::LineStrip: return GL_LINE_STRIP;
    case ImmediatePrimitive::Triangles: return GL_TRIANGLES;
    case ImmediatePrimitive::Quads: return GL_QUADS;
    }
    return GL_POINTS;
}

Vec2 selectedUv(const Vertex& v, bool secondSet) { return secondSet ? v.uv1 : v.uv0; }

// Draws one vertex of an instance and keeps it, as drawn, for the trail.
struct InstanceVertexWriter {
    ImmediateSink& sink;
    const InstancePlacement& placement;
    bool secondSet;
    Vec2 uvShift;

    void operator()(const Vertex& v, TrailVertex* keep) const {
        Vec3 position = transformPoint(placement.vertexMatrix, v.position);
        // A w of 0 drops any translation, so only the linear part turns the normal.
        Vec4 n = transformVec4(placement.normalMatrix, {v.normal.x, v.normal.y, v.normal.z, 0});
        Vec3 normal = {n.x, n.y, n.z};
        Vec2 uv = selectedUv(v, secondSet);
        emitVertexByteColor(sink, position, normal, v.color, uv);
        // Only the kept texture coordinate carries the slot's shift; the drawn one does not.
        if (keep) *keep = {position, normal, uv + uvShift};
    }
};

}  // namespace

void GlImmediateSink::begin(ImmediatePrimitive primitive) { gl_.Begin(instancePrimitive(primitive)); }

Matrix4 drawnPlacement(const Matrix4& matrix, bool billboarded, const Matrix4& facing) {
    if (!billboarded) return matrix;
    Matrix4 placed = facing;
    // Only m[12..14], the translation, is copied over the facing matrix, so a billboard turns to
    // the camera but stands where the instance stands.
    std::copy(matrix.m + 12, matrix.m + 15, placed.m + 12);
    return placed;
}

void drawInstanceMeshes(ImmediateSink& sink, std::vector<InstanceRecord>& records,
                        std::span<const InstancePlacement> placed, bool secondSet, Vec2 slotShift) {
    auto writer = [&](const InstancePlacement& p) {
        // The shift grows with the slot: slot 3 with slotShift (0.25, 0) keeps coordinates moved
        // by (0.75, 0).
        return InstanceVertexWriter{sink, p, secondSet, slotShift * float(p.slot)};
    };
    auto meshOf = [&](const InstancePlacement& p) -> const Mesh* {
        const MeshOperator* source = records[size_t(p.slot)].mesh();
        return source ? &source->mesh : nullptr;
    };

    // The points of all instances go in one batch, and keep[k] follows the mesh's k-th point.
    sink.begin(ImmediatePrimitive::Points);
    for (const InstancePlacement& p : placed) {
        if (const Mesh* m = meshOf(p)) {
            auto& keep = records[size_t(p.slot)].current.points;
            for (size_t k = 0; k < m->points.size(); ++k) writer(p)(m->points[k], &keep[k]);
        }
    }
    sink.end();
    // Each instance's strips share one LineStrip batch, so consecutive strips are joined; their
    // vertices fill current.vertices from its start.
    for (const InstancePlacement& p : placed) {
        const Mesh* m = meshOf(p);
        if (!m || m->strips.empty()) continue;
        TrailVertex* keep = records[size_t(p.slot)].current.vertices.data();
        sink.begin(ImmediatePrimitive::LineStrip);
        for (const LineStrip& strip : m->strips) {
            for (const Vertex& v : strip.vertices) writer(p)(v, keep++);
        }
        sink.end();
    }
    sink.begin(ImmediatePrimitive::Triangles);
    for (const InstancePlacement& p : placed) {
        if (const Mesh* m = meshOf(p)) {
            InstanceRecord& record = records[size_t(p.slot)];
            // Triangle vertices start after the strip vertices.
            TrailVertex* keep = record.current.vertices.data() + record.triangleOffset;
            for (const Triangle& t : m->triangles) {
                for (const Vertex& v : t.vertices) writer(p)(v, keep++);
            }
        }
    }
    sink.end();
    sink.begin(ImmediatePrimitive::Quads);
    for (const InstancePlacement& p : placed) {
        if (const Mesh* m = meshOf(p)) {
            InstanceRecord& record = records[size_t(p.slot)];
            // Quad vertices follow the triangle vertices.
            TrailVertex* keep = record.current.vertices.data() + record.quadOffset;
            for (const Quad& q : m->quads) {
                for (const Vertex& v : q.vertices) writer(p)(v, keep++);
            }
        }
    }
    sink.end();
}

}  // namespace tarnwick
