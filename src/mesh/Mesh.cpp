/*
 * Counts the vertices of a set of strips and computes unit flat normals for triangles and quads.
 */
#include "mesh/Mesh.h"

#include <cmath>

namespace tarnwick {

int64_t totalVertexCount(const std::vector<LineStrip>& strips) {
    int64_t total = 0;
    // Sizes are summed as int64_t, the type that fitsInList checks.
    for (const LineStrip& strip : strips) total += int64_t(strip.vertices.size());
    return total;
}

Vec3 unitLength(Vec3 v) {
    float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (squared == 0.0f) return v;
    float inverse = 1.0f / std::sqrt(squared);
    return {v.x * inverse, v.y * inverse, v.z * inverse};
}

Vec3 flatNormal(const Triangle& triangle) {
    const Vertex* v = triangle.vertices;
    // These are the edges from corner 0 to corners 1 and 2. The cross product's length is twice
    // the face's area, and unitLength scales it away.
    return unitLength(cross(v[1].position - v[0].position, v[2].position - v[0].position));
}

Vec3 flatNormal(const Quad& quad) {
    const Vertex* v = quad.vertices;
    return unitLength(cross(v[2].position - v[0].position, v[3].position - v[1].position));
}

}  // namespace tarnwick
