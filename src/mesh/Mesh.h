// Mesh: the CPU geometry every mesh operator computes, four primitive lists
// sharing one interleaved 44-byte vertex that GL reads as it stands.
#pragma once

#include "base/MathUtil.h"
#include "base/Vec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

// The layout is fixed to the byte: the scene hands these arrays to GL as
// vertex arrays with a 44-byte stride, without conversion.
struct Vertex {
    Vec3 position = {0, 0, 0};
    Vec3 normal = {0, 0, 1};
    Color color = DEFAULT_COLOR;
    Vec2 uv0 = {0, 0};
    Vec2 uv1 = {0, 0};
};
static_assert(sizeof(Vertex) == 44);
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, color) == 24 && offsetof(Vertex, uv0) == 28 &&
              offsetof(Vertex, uv1) == 36);

struct LineStrip {
    std::vector<Vertex> vertices;
};

// Faces are stored back to back, so the triangle and quad lists are also flat
// vertex arrays of 3 and 4 vertices per face, which is how they are drawn.
struct Triangle {
    Vertex vertices[3];
};
struct Quad {
    Vertex vertices[4];
};
static_assert(sizeof(Triangle) == 3 * sizeof(Vertex) && sizeof(Quad) == 4 * sizeof(Vertex));

// uvSetCount says how many texture-coordinate sets a consumer should bind
// (0, 1 or 2); only meshes built from external scene data set it, generated
// meshes leave it 0 although they fill uv0.
struct Mesh {
    int32_t uvSetCount = 0;
    std::vector<Vertex> points;
    std::vector<LineStrip> strips;
    std::vector<Triangle> triangles;
    std::vector<Quad> quads;
};

// The most vertices one list may hold (704 MiB of vertices). A list that
// would be larger, as huge or overflowing counts from a stream ask for, is
// left empty instead of failing the allocation.
inline constexpr int64_t MAX_LIST_VERTICES = int64_t(1) << 24;

// True when elements × verticesEach is a count a list may hold; negative
// element counts never fit.
constexpr bool fitsInList(int64_t elements, int64_t verticesEach) {
    return elements >= 0 && elements <= MAX_LIST_VERTICES / verticesEach;
}

int64_t totalVertexCount(const std::vector<LineStrip>& strips);

// Unit normals of flat faces; both give the outward normal for corners that
// run counter-clockwise seen from outside. A quad's normal is the cross
// product of its diagonals, so it is defined even when one edge collapses
// (the quads at a sphere's poles).
Vec3 flatNormal(const Triangle& triangle);
Vec3 flatNormal(const Quad& quad);
// Scales by 1 / length in single precision. A zero vector stays zero: a
// face without area gets no direction rather than NaN.
Vec3 unitLength(Vec3 v);

}  // namespace tarnwick
