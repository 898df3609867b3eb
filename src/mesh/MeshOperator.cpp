/*
 * Shared machinery of mesh nodes: each owns a Mesh, charges its vertices to a MemoryBudget, and
 * returns them whenever the mesh is cleared, the budget changes or the operator is destroyed. A
 * compute calls reserveVertices with the vertex count it is about to build before filling any
 * list, and stops when that answers false. The bounds, flat normals and input helpers then read or
 * rewrite the lists in place.
 */
#include "mesh/MeshOperator.h"

#include "core/Project.h"
#include "core/StreamReader.h"

#include <cstdio>

namespace tarnwick {

MeshOperator::~MeshOperator() { clearMesh(); }

void MeshOperator::clearMesh() {
    // Assigning fresh vectors releases the storage; clear() would keep it.
    mesh.points = {};
    mesh.strips = {};
    mesh.triangles = {};
    mesh.quads = {};
    // Returns the reservation too, so an emptied mesh holds no bytes in the budget.
    releaseVertices();
}

void MeshOperator::useBudget(MemoryBudget* budget) {
    // The bytes held were taken from the old budget, so they go back there before switching.
    releaseVertices();
    budget_ = budget;
}

void MeshOperator::load(StreamReader& stream) {
    if (Project* project = stream.project()) useBudget(&project->meshBytes);
    Operator::load(stream);
}

bool MeshOperator::reserveVertices(int64_t vertices) {
    if (!budget_) return true;
    // Released first, so a new request replaces the old one rather than adding to it: a mesh of
    // 100 vertices rebuilt with 120 holds only 120 vertices' bytes afterwards.
    releaseVertices();
    int64_t bytes = vertices * int64_t(sizeof(Vertex));
    if (budget_->take(bytes, this)) {
        reservedBytes_ = bytes;
        return true;
    }
    if (budget_->tellRefusals && !budget_->told) {
        budget_->told = true;
        std::fprintf(stderr, "tarnwick: the show's meshes would hold more than %lld bytes; a mesh of %lld vertices is left empty\n",
                     static_cast<long long>(budget_->limit()), static_cast<long long>(vertices));
    }
    // Nothing is held at this point, so clearing returns zero bytes.
    clearMesh();
    return false;
}

void MeshOperator::releaseVertices() {
    if (budget_) budget_->give(reservedBytes_);
    reservedBytes_ = 0;
}

// Three per triangle and four per quad: 2 points, 1 triangle and 1 quad count 9.
int64_t vertexCount(const Mesh& mesh) {
    return int64_t(mesh.points.size()) + totalVertexCount(mesh.strips) + 3 * int64_t(mesh.triangles.size()) +
           4 * int64_t(mesh.quads.size());
}

void MeshOperator::getBounds(Vec3& minimum, Vec3& size) {
    auto isEmpty = [this] {
        return mesh.points.empty() && mesh.strips.empty() && mesh.triangles.empty() && mesh.quads.empty();
    };
    minimum = size = ZERO;
    if (isEmpty()) return;
    execute();
    // Executing can empty the mesh (a modifier that lost its input); the
    // sentinel extremes below must not leak out as a box.
    if (isEmpty()) return;

    Vec3 low = {9999999, 9999999, 9999999};
    Vec3 high = {-9999999, -9999999, -9999999};
    auto include = [&](const Vertex& v) {
        const Vec3& p = v.position;
        if (p.x <= low.x) low.x = p.x;
        if (p.y <= low.y) low.y = p.y;
        if (p.z <= low.z) low.z = p.z;
        if (p.x >= high.x) high.x = p.x;
        if (p.y >= high.y) high.y = p.y;
        if (p.z >= high.z) high.z = p.z;
    };
    for (const Vertex& v : mesh.points) include(v);
    for (const LineStrip& strip : mesh.strips) {
        for (const Vertex& v : strip.vertices) include(v);
    }
    for (const Triangle& t : mesh.triangles) {
        for (const Vertex& v : t.vertices) include(v);
    }
    for (const Quad& q : mesh.quads) {
        for (const Vertex& v : q.vertices) include(v);
    }
    minimum = low;
    // A single vertex gives a zero size.
    size = high - low;
}

void MeshOperator::computeFlatNormals() {
    for (Triangle& t : mesh.triangles) {
        Vec3 n = flatNormal(t);
        for (Vertex& v : t.vertices) v.normal = n;
    }
    for (Quad& q : mesh.quads) {
        Vec3 n = flatNormal(q);
        for (Vertex& v : q.vertices) v.normal = n;
    }
}

MeshOperator* MeshOperator::executedInput(int32_t i) {
    auto* input = inputAs<MeshOperator>(i);
    if (input && (input->isDirty() || forceEvaluation)) input->execute();
    return input;
}

}  // namespace tarnwick
