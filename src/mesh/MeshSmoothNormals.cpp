#include "mesh/MeshSmoothNormals.h"

#include "mesh/PositionTree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace tarnwick {

namespace {

// Corners are numbered triangle corners first (3 per triangle), then quad
// corners (4 per quad); faces likewise triangles first, then quads.
class CornerTable {
public:
    explicit CornerTable(Mesh& mesh)
        : mesh_(mesh), triangleCorners_(3 * mesh.triangles.size()),
          count_(triangleCorners_ + 4 * mesh.quads.size()) {}

    size_t count() const { return count_; }
    Vertex& vertex(size_t corner) {
        return corner < triangleCorners_ ? mesh_.triangles[corner / 3].vertices[corner % 3]
                                         : mesh_.quads[(corner - triangleCorners_) / 4]
                                               .vertices[(corner - triangleCorners_) % 4];
    }
    size_t face(size_t corner) const {
        return corner < triangleCorners_ ? corner / 3 : mesh_.triangles.size() + (corner - triangleCorners_) / 4;
    }

private:
    Mesh& mesh_;
    size_t triangleCorners_;
    size_t count_;
};

using NormalBits = std::array<uint32_t, 3>;

NormalBits bitsOf(Vec3 v) {
    return {std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z)};
}

// The angle between two normals, or nothing (0) when rounding pushed their
// dot product outside [-1, 1].
float angleBetween(Vec3 a, Vec3 b) {
    float d = dot(a, b);
    return d >= -1.0f && d <= 1.0f ? std::acos(d) : 0.0f;
}

// Whether every pair of a group's face normals is at most threshold apart.
// Identical normals are compared once (against themselves, as any pair of
// equal normals would be), so a group of many corners on few faces, like a
// sphere's pole, costs pairs of distinct normals only.
bool withinSpread(std::vector<Vec3>& normals, float threshold) {
    if (threshold < 0.0f) return false;
    std::sort(normals.begin(), normals.end(), [](Vec3 a, Vec3 b) { return bitsOf(a) < bitsOf(b); });
    size_t distinct = 0;
    for (size_t i = 0; i < normals.size();) {
        size_t j = i + 1;
        while (j < normals.size() && bitsOf(normals[j]) == bitsOf(normals[i])) ++j;
        if (j - i > 1 && angleBetween(normals[i], normals[i]) > threshold) return false;
        normals[distinct++] = normals[i];
        i = j;
    }
    for (size_t a = 0; a < distinct; ++a) {
        for (size_t b = a + 1; b < distinct; ++b) {
            if (angleBetween(normals[a], normals[b]) > threshold) return false;
        }
    }
    return true;
}

}  // namespace

void MeshSmoothNormals::compute() {
    const MeshOperator* source = inputs.size() == 1 ? executedInput(0) : nullptr;
    if (!source) {
        clearMesh();
        return;
    }
    if (source != this) {
        if (!reserveVertices(vertexCount(source->mesh))) return;
        mesh = source->mesh;
    }

    CornerTable corners(mesh);
    std::vector<Vec3> faceNormals;
    faceNormals.reserve(mesh.triangles.size() + mesh.quads.size());
    for (const Triangle& t : mesh.triangles) faceNormals.push_back(flatNormal(t));
    for (const Quad& q : mesh.quads) faceNormals.push_back(flatNormal(q));
    std::vector<Vec3> positions(corners.count());
    for (size_t c = 0; c < corners.count(); ++c) positions[c] = corners.vertex(c).position;
    const PositionTree tree(positions);

    const float threshold = float(maxAngle.getValue()) * PI / 180.0f;
    std::vector<uint8_t> processed(corners.count(), 0);
    std::vector<int32_t> group;
    std::vector<Vec3> groupNormals;
    for (size_t c = 0; c < corners.count(); ++c) {
        if (processed[c]) continue;
        const Vec3 p = positions[c];
        group.clear();
        tree.findInBox({p.x - EPSILON, p.y - EPSILON, p.z - EPSILON}, {p.x + EPSILON, p.y + EPSILON, p.z + EPSILON},
                       group);
        // A corner at a NaN position lies in no box, not even its own.
        if (group.empty()) continue;
        // Corner order, so the sum below does not depend on the tree's layout.
        std::sort(group.begin(), group.end());
        groupNormals.clear();
        for (int32_t member : group) {
            processed[size_t(member)] = 1;
            groupNormals.push_back(faceNormals[corners.face(size_t(member))]);
        }
        Vec3 sum = ZERO;
        for (const Vec3& n : groupNormals) sum = sum + n;
        if (!withinSpread(groupNormals, threshold)) continue;
        const float members = float(group.size());
        const Vec3 smoothed = unitLength({sum.x / members, sum.y / members, sum.z / members});
        for (int32_t member : group) corners.vertex(size_t(member)).normal = smoothed;
    }
}

}  // namespace tarnwick
