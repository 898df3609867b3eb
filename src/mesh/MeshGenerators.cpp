/*
 * Builds the primitive generators' geometry from their parameters. Helpers lay out grid positions,
 * texture coordinates and quad lists, and each compute() replaces only the lists it produces.
 * First, each compute passes reserveVertices the vertex total the mesh will hold afterwards: the
 * new lists' vertices plus the current vertices of the lists it keeps. If that call fails, compute
 * returns without writing anything. A list whose count fails fitsInList is built empty rather than
 * attempted. The quad and triangle generators then call computeFlatNormals, because makeVertex
 * leaves every vertex with the default normal.
 */
#include "mesh/MeshGenerators.h"

#include <cmath>

namespace tarnwick {

namespace {

// Every generated vertex keeps the default colour, normal and uv1.
Vertex makeVertex(Vec3 position, Vec2 uv) {
    Vertex v;
    v.position = position;
    v.uv0 = uv;
    return v;
}

// Grid vertex index / (count - 1): the vertex's place along its axis, 0 to 1.
float gridFraction(int64_t index, int32_t count) { return float(index) / float(count - 1); }

// A coordinate of a grid spanning extent centred on the origin.
float gridCoordinate(int64_t index, int32_t count, float extent) {
    // The coordinate runs from -extent/2 at index 0 to +extent/2 at index count - 1. For example,
    // index 1 of count 3 with extent 2 gives 2·1/2 - 1 = 0.
    return extent * float(index) / float(count - 1) - extent / 2;
}

// The quads of a cube with n grid vertices along each axis, or 0 when there
// are none or too many for a list.
int64_t cubeQuadCount(Int3 n) {
    // A count of 1 is allowed and gives no cells on that axis. For example, n = (1, 2, 2) leaves
    // cellsX at 0, so only the left and right faces get one quad each.
    if (n.x < 1 || n.y < 1 || n.z < 1) return 0;
    int64_t cellsX = n.x - 1, cellsY = n.y - 1, cellsZ = n.z - 1;
    // Front and back have cellsY·cellsX quads each, left and right have cellsZ·cellsY, and bottom
    // and top have cellsZ·cellsX. So n = (3, 3, 3) gives 8 + 16 = 24.
    int64_t count = 2 * cellsY * cellsX + 2 * cellsZ * (cellsY + cellsX);
    return fitsInList(count, 4) ? count : 0;
}

std::vector<Quad> cubeQuads(Int3 n, Vec3 size) {
    int64_t count = cubeQuadCount(n);
    if (count == 0) return {};
    int64_t cellsX = n.x - 1, cellsY = n.y - 1, cellsZ = n.z - 1;

    const float X = size.x / 2, Y = size.y / 2, Z = size.z / 2;
    auto x = [&](int64_t j) { return gridCoordinate(j, n.x, size.x); };
    auto y = [&](int64_t i) { return gridCoordinate(i, n.y, size.y); };
    auto z = [&](int64_t k) { return gridCoordinate(k, n.z, size.z); };
    auto fx = [&](int64_t j) { return gridFraction(j, n.x); };
    auto fy = [&](int64_t i) { return gridFraction(i, n.y); };
    auto fz = [&](int64_t k) { return gridFraction(k, n.z); };
    // The six faces unfold into a cross on a 4 x 3 grid of texture cells;
    // the cell height is 0.33333 as the textures were painted for, not 1/3.
    const float third = 0.33333f;
    auto front = [&](int64_t j, int64_t i) {
        return makeVertex({x(j), y(i), Z}, {0.25f * fx(j), third + third * fy(i)});
    };
    // Here u falls from 0.75 to 0.5 as x rises. Seen from behind, +x is on the viewer's left, so
    // the texture still reads left to right.
    auto back = [&](int64_t j, int64_t i) {
        return makeVertex({x(j), y(i), -Z}, {0.75f - 0.25f * fx(j), third + third * fy(i)});
    };
    auto left = [&](int64_t k, int64_t i) {
        return makeVertex({-X, y(i), z(k)}, {0.75f + 0.25f * fz(k), third + third * fy(i)});
    };
    auto right = [&](int64_t k, int64_t i) {
        return makeVertex({X, y(i), z(k)}, {0.5f - 0.25f * fz(k), third + third * fy(i)});
    };
    auto bottom = [&](int64_t j, int64_t k) {
        return makeVertex({x(j), -Y, z(k)}, {0.25f * fx(j), third * fz(k)});
    };
    auto top = [&](int64_t j, int64_t k) { return makeVertex({x(j), Y, z(k)}, {0.25f * fx(j), 1 - third * fz(k)}); };

    std::vector<Quad> quads;
    quads.reserve(size_t(count));
    for (int64_t i = 0; i < cellsY; ++i) {
        for (int64_t j = 0; j < cellsX; ++j) {
            // With positive sizes, every face lists its corners counter-clockwise as seen from
            // outside, so computeFlatNormals gets outward normals. The mirrored faces reverse
            // their corner order to keep this.
            quads.push_back({front(j, i), front(j + 1, i), front(j + 1, i + 1), front(j, i + 1)});
            quads.push_back({back(j + 1, i), back(j, i), back(j, i + 1), back(j + 1, i + 1)});
        }
        for (int64_t k = 0; k < cellsZ; ++k) {
            quads.push_back({left(k + 1, i), left(k + 1, i + 1), left(k, i + 1), left(k, i)});
            quads.push_back({right(k + 1, i), right(k, i), right(k, i + 1), right(k + 1, i + 1)});
        }
    }
    for (int64_t k = 0; k < cellsZ; ++k) {
        for (int64_t j = 0; j < cellsX; ++j) {
            quads.push_back({bottom(j + 1, k + 1), bottom(j, k + 1), bottom(j, k), bottom(j + 1, k)});
            quads.push_back({top(j, k + 1), top(j + 1, k + 1), top(j + 1, k), top(j, k)});
        }
    }
    return quads;
}

std::vector<Quad> sphereQuads(int32_t around, int32_t rings, Vec3 radius) {
    // The angle at index around - 1 would repeat angle 0, so each ring stores only around - 1
    // distinct vertices.
    const int64_t ringSize = around - 1;
    const int64_t count = ringSize * (rings - 1);
    if (!fitsInList(count, 4) || !fitsInList(ringSize * rings, 1)) return {};

    std::vector<float> cosTheta(static_cast<size_t>(ringSize)), sinTheta(static_cast<size_t>(ringSize));
    for (int64_t j = 0; j < ringSize; ++j) {
        float theta = float(j) * 2.0f * PI / float(around - 1);
        cosTheta[size_t(j)] = std::cos(theta);
        sinTheta[size_t(j)] = std::sin(theta);
    }
    std::vector<Vertex> grid(size_t(ringSize * rings));
    for (int64_t i = 0; i < rings; ++i) {
        // phi runs from 0 to π and y = -cos(phi)·radius.y. So ring 0 sits at -radius.y and the
        // last ring at +radius.y, and sinPhi of about 0 collapses each of those two rings onto its
        // pole.
        float phi = PI * float(i) / float(rings - 1);
        float sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        float v = float(i) / float(rings - 1);
        for (int64_t j = 0; j < ringSize; ++j) {
            Vec3 position = {cosTheta[size_t(j)] * sinPhi * radius.x, -cosPhi * radius.y,
                             sinTheta[size_t(j)] * sinPhi * radius.z};
            // u is divided by around, not ringSize: the textures were laid
            // out for that, and the seam column jumps to 1 instead.
            grid[size_t(i * ringSize + j)] = makeVertex(position, {float(j) / float(around), v});
        }
    }

    std::vector<Quad> quads(static_cast<size_t>(count));
    Quad* out = quads.data();
    for (int64_t i = 0; i + 1 < rings; ++i) {
        const Vertex* ring = &grid[size_t(i * ringSize)];
        const Vertex* next = ring + ringSize;
        for (int64_t j = 0; j < ringSize; ++j) {
            // The last quad of each band joins column ringSize - 1 back to column 0.
            int64_t wrapped = (j + 1) % ringSize;
            *out = {ring[j], next[j], next[wrapped], ring[wrapped]};
            // The wrapped corners would carry column 0's u of 0; setting them to 1 lets the
            // texture run to its right edge instead. With around = 5, the columns have u of 0,
            // 0.2, 0.4 and 0.6, and the seam quad spans 0.6 to 1.
            if (j == ringSize - 1) {
                out->vertices[2].uv0.x = 1.0f;
                out->vertices[3].uv0.x = 1.0f;
            }
            ++out;
        }
    }
    return quads;
}

}  // namespace

void Cube::compute() {
    if (!reserveVertices(4 * cubeQuadCount(segments.getValue()) + vertexCount(mesh) - 4 * int64_t(mesh.quads.size()))) {
        return;
    }
    mesh.quads = cubeQuads(segments.getValue(), size.getValue());
    computeFlatNormals();
}

void Cylinder::compute() {
    const Int2 n = segments.getValue();
    const int32_t around = n.x, along = n.y;
    const float h = height.getValue();
    const float r = radius.getValue();

    const bool capsFit = around >= 0 && fitsInList(2 * int64_t(around), 3);
    const bool wallFits = around >= 0 && along >= 1 && fitsInList(int64_t(around) * (along - 1), 4);
    // The top cap continues the angle index past a full turn, so angles run
    // up to 2 * around (a turn of 2 * 3.1415 does not quite close).
    const int64_t built = (capsFit ? 6 * int64_t(around) : 0) + (wallFits ? 4 * int64_t(around) * (along - 1) : 0);
    // This is the vertex count of the lists left in place, once the triangles and quads about to
    // be replaced are removed.
    const int64_t kept = vertexCount(mesh) - 3 * int64_t(mesh.triangles.size()) - 4 * int64_t(mesh.quads.size());
    if (!reserveVertices(built + kept)) return;
    // The caps index angles up to 2·around, while the wall only reaches around. So around = 8
    // needs 17 angles with caps and 9 without.
    const int64_t angleCount = capsFit ? 2 * int64_t(around) + 1 : wallFits ? int64_t(around) + 1 : 0;
    std::vector<Vec2> circle(static_cast<size_t>(angleCount));
    for (int64_t j = 0; j < angleCount; ++j) {
        float theta = float(j) * 2.0f * PI / float(around);
        circle[size_t(j)] = {r * std::cos(theta), r * std::sin(theta)};
    }
    auto P = [&](int64_t j, float z) { return makeVertex({circle[size_t(j)].x, circle[size_t(j)].y, z}, {0, 0}); };

    std::vector<Triangle> triangles;
    if (capsFit) {
        triangles.reserve(size_t(2 * around));
        const float bottom = -h / 2, top = h / 2;
        for (int64_t j = 0; j < around; ++j) {
            // The bottom fan's corners run j + 1, j, centre, the reverse of the top fan's centre,
            // j, j + 1. This makes the two caps face opposite ways along z.
            triangles.push_back({P(j + 1, bottom), P(j, bottom), makeVertex({0, 0, bottom}, {0, 0})});
        }
        for (int64_t j = around; j < 2 * int64_t(around); ++j) {
            triangles.push_back({makeVertex({0, 0, top}, {0, 0}), P(j, top), P(j + 1, top)});
        }
    }
    std::vector<Quad> quads;
    if (wallFits) {
        quads.reserve(size_t(int64_t(around) * (along - 1)));
        for (int64_t row = 0; row + 1 < along; ++row) {
            // The rows run from -h/2 to h/2. A value of along = 1 gives no rows, so the wall is
            // empty.
            float z0 = gridCoordinate(row, along, h), z1 = gridCoordinate(row + 1, along, h);
            for (int64_t j = 0; j < around; ++j) {
                quads.push_back({P(j, z0), P(j + 1, z0), P(j + 1, z1), P(j, z1)});
            }
        }
    }
    // Both lists are replaced together, and each is left empty when it did not fit.
    mesh.triangles = std::move(triangles);
    mesh.quads = std::move(quads);
    computeFlatNormals();
}

void Line::compute() {
    const int32_t n = count.getValue();
    const float extent = length.getValue();
    const Vec2 start = uvStart.getValue(), end = uvEnd.getValue();

    const bool fits = n > 0 && fitsInList(int64_t(n) + 1, 1);
    // A count of 0 still yields one vertex, while a negative or too large count leaves the strip
    // empty.
    const int64_t built = n == 0 ? 1 : fits ? int64_t(n) + 1 : 0;
    if (!reserveVertices(built + vertexCount(mesh) - totalVertexCount(mesh.strips))) return;
    // There is always exactly one strip, even when it is empty.
    std::vector<LineStrip> strips(1);
    std::vector<Vertex>& vertices = strips[0].vertices;
    if (n == 0) {
        // t = 0/0 has no value; the lone vertex sits at the origin with the
        // start coordinate.
        vertices.push_back(makeVertex({0, 0, 0}, start));
    } else if (fits) {
        vertices.resize(size_t(n) + 1);
        for (int64_t i = 0; i <= n; ++i) {
            float t = float(i) / float(n);
            // t = i / n runs from 0 to 1, which centres the strip on x = 0. For example, n = 4 and
            // length 2 place the vertices at -1, -0.5, 0, 0.5 and 1.
            vertices[size_t(i)] = makeVertex({(t - 0.5f) * extent, 0, 0}, start + (end - start) * t);
        }
    }
    mesh.strips = std::move(strips);
}

void Sphere::compute() {
    const Int2 n = segments.getValue();
    // This returns before reserving anything, so the previous quads remain.
    if (n.x < 2 || n.y < 2) return keepDirty();
    const int64_t count = (int64_t(n.x) - 1) * (int64_t(n.y) - 1);
    const int64_t built = fitsInList(count, 4) ? 4 * count : 0;
    if (!reserveVertices(built + vertexCount(mesh) - 4 * int64_t(mesh.quads.size()))) return;
    mesh.quads = sphereQuads(n.x, n.y, radius.getValue());
    computeFlatNormals();
}

void Plane::compute() {
    const Int2 n = segments.getValue();
    const Vec2 extent = size.getValue();

    std::vector<Quad> quads;
    // The explicit n ≥ 1 checks are needed because n = (0, 0) gives a count of (-1)·(-1) = 1,
    // which fitsInList alone would accept.
    const int64_t count = (int64_t(n.x) - 1) * (int64_t(n.y) - 1);
    const bool fits = n.x >= 1 && n.y >= 1 && fitsInList(count, 4);
    if (!reserveVertices((fits ? 4 * count : 0) + vertexCount(mesh) - 4 * int64_t(mesh.quads.size()))) return;
    if (fits) {
        auto corner = [&](int64_t a, int64_t b) {
            return makeVertex({gridCoordinate(a, n.x, extent.x), 0, gridCoordinate(b, n.y, extent.y)},
                              {gridFraction(a, n.x), gridFraction(b, n.y)});
        };
        quads.reserve(size_t(count));
        for (int64_t i = 0; i + 1 < n.y; ++i) {
            for (int64_t j = 0; j + 1 < n.x; ++j) {
                // The corners run counter-clockwise seen from +Y, so with positive sizes the flat
                // normals point up.
                quads.push_back({corner(j, i + 1), corner(j + 1, i + 1), corner(j + 1, i), corner(j, i)});
            }
        }
    }
    mesh.quads = std::move(quads);
    computeFlatNormals();
}

void Point::compute() {
    if (!reserveVertices(1 + vertexCount(mesh) - int64_t(mesh.points.size()))) return;
    mesh.points = std::vector<Vertex>(1);
}

}  // namespace tarnwick
