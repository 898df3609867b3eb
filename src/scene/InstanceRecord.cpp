/*
 * Links an instance record to the mesh behind its node and sizes its current row to that mesh.
 * Strip, triangle and quad vertices share one array, with the triangle and quad starts recorded,
 * and points go in another. fitsMesh compares the same sizes, so a draw refits only when the mesh
 * changed.
 */
#include "scene/InstanceRecord.h"

#include "mesh/Mesh.h"

namespace tarnwick {

MeshOperator* InstanceRecord::mesh() const { return meshNode ? meshNode->inputAs<MeshOperator>(0) : nullptr; }

void InstanceRecord::meshBounds(Vec3& minimum, Vec3& size) const {
    // With no mesh the bounds stay at zero size at the origin.
    minimum = size = Vec3{0, 0, 0};
    if (MeshOperator* source = mesh()) source->getBounds(minimum, size);
}

namespace {

// Non-point vertices (strips, triangles, quads) and points of one slice.
struct SliceSize {
    int32_t triangleOffset = 0;
    int32_t quadOffset = 0;
    int32_t vertexCount = 0;
    int32_t pointCount = 0;
};

SliceSize trailSliceOf(const MeshOperator* source) {
    SliceSize size;
    if (!source) return size;
    const Mesh& m = source->mesh;
    size.triangleOffset = int32_t(totalVertexCount(m.strips));
    // Example: two strips of 5 vertices, 4 triangles and 1 quad give offsets 10 and 22 and 26
    // vertices.
    size.quadOffset = size.triangleOffset + 3 * int32_t(m.triangles.size());
    size.vertexCount = size.quadOffset + 4 * int32_t(m.quads.size());
    size.pointCount = int32_t(m.points.size());
    return size;
}

}  // namespace

void InstanceRecord::resetTrail(int32_t length, int32_t sampleCapacity) {
    trailLength = length;
    fitMesh();
    trail.reset(sampleCapacity);
}

void InstanceRecord::fitMesh() {
    SliceSize size = trailSliceOf(mesh());
    triangleOffset = size.triangleOffset;
    quadOffset = size.quadOffset;
    // Assign refills both rows with default vertices, so previously drawn values are lost.
    current.vertices.assign(size_t(size.vertexCount), TrailVertex{});
    current.points.assign(size_t(size.pointCount), TrailVertex{});
}

bool InstanceRecord::fitsMesh() const {
    SliceSize size = trailSliceOf(mesh());
    return size.triangleOffset == triangleOffset && size.quadOffset == quadOffset &&
           size_t(size.vertexCount) == current.vertices.size() && size_t(size.pointCount) == current.points.size();
}

}  // namespace tarnwick
