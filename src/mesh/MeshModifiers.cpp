#include "mesh/MeshModifiers.h"

#include "base/Matrix4.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace tarnwick {

namespace {

// The 3 x 3 block of m applied to a direction (no translation).
Vec3 transformDirection(const Matrix4& matrix, Vec3 v) {
    const float* m = matrix.m;
    double x = v.x, y = v.y, z = v.z;
    return {float(m[0] * x + m[4] * y + m[8] * z), float(m[1] * x + m[5] * y + m[9] * z),
            float(m[2] * x + m[6] * y + m[10] * z)};
}

void transformVertex(Vertex& v, const Matrix4& m) {
    v.position = transformPoint(m, v.position);
    v.normal = transformDirection(m, v.normal);
}

void transformElement(Vertex& v, const Matrix4& m) { transformVertex(v, m); }
void transformElement(LineStrip& strip, const Matrix4& m) {
    for (Vertex& v : strip.vertices) transformVertex(v, m);
}
void transformElement(Triangle& t, const Matrix4& m) {
    for (Vertex& v : t.vertices) transformVertex(v, m);
}
void transformElement(Quad& q, const Matrix4& m) {
    for (Vertex& v : q.vertices) transformVertex(v, m);
}

// copies copies of source back to back, copy k under step^k. The caller has
// checked that the result fits.
template <typename Element>
std::vector<Element> repeatedCopies(const std::vector<Element>& source, int32_t copies, const Matrix4& step) {
    std::vector<Element> result;
    if (source.empty()) return result;
    result.reserve(source.size() * size_t(copies));
    Matrix4 power = IDENTITY;
    for (int32_t k = 0; k < copies; ++k) {
        for (const Element& element : source) {
            result.push_back(element);
            // Copy 0 stays bit for bit the input, even where a multiply by
            // the identity would not (infinite coordinates).
            if (k > 0) transformElement(result.back(), power);
        }
        power = multiply(power, step);
    }
    return result;
}

// Keeps each point, triangle and quad array of out whose size matches in's
// and copies the others whole; strips are always deep copies.
void copyKeepingSameSizedArrays(Mesh& out, const Mesh& in) {
    if (out.points.size() != in.points.size()) out.points = in.points;
    out.strips = in.strips;
    if (out.triangles.size() != in.triangles.size()) out.triangles = in.triangles;
    if (out.quads.size() != in.quads.size()) out.quads = in.quads;
    out.uvSetCount = in.uvSetCount;
}

// Calls visit(outVertex, inVertex) for every vertex of two meshes of the
// same shape, list by list.
template <typename Visit>
void forEachVertexPair(Mesh& out, const Mesh& in, Visit visit) {
    for (size_t i = 0; i < in.points.size(); ++i) visit(out.points[i], in.points[i]);
    for (size_t s = 0; s < in.strips.size(); ++s) {
        std::vector<Vertex>& outVertices = out.strips[s].vertices;
        const std::vector<Vertex>& inVertices = in.strips[s].vertices;
        for (size_t i = 0; i < inVertices.size(); ++i) visit(outVertices[i], inVertices[i]);
    }
    for (size_t t = 0; t < in.triangles.size(); ++t) {
        for (int c = 0; c < 3; ++c) visit(out.triangles[t].vertices[c], in.triangles[t].vertices[c]);
    }
    for (size_t q = 0; q < in.quads.size(); ++q) {
        for (int c = 0; c < 4; ++c) visit(out.quads[q].vertices[c], in.quads[q].vertices[c]);
    }
}

// Remembers a function's results for recently seen positions, matched bit
// for bit, so a result depends only on the position as if computed afresh.
// Neighbouring faces share corners: in a grid mesh a position comes back up
// to four times soon after its first use, and a small direct-mapped table
// saves most of those evaluations for one hash and compare per vertex.
class PositionMemo {
public:
    PositionMemo() : entries_(SIZE) {}

    template <typename Function>
    Vec3 lookUp(Vec3 position, Function compute) {
        const Key key = {std::bit_cast<uint32_t>(position.x), std::bit_cast<uint32_t>(position.y),
                         std::bit_cast<uint32_t>(position.z)};
        const uint32_t hash = key[0] * 0x9E3779B1u ^ key[1] * 0x85EBCA77u ^ key[2] * 0xC2B2AE3Du;
        Entry& entry = entries_[hash >> (32 - BITS)];
        const bool hit = entry.used && entry.key[0] == key[0] && entry.key[1] == key[1] && entry.key[2] == key[2];
        if (!hit) entry = {key, compute(position), true};
        return entry.result;
    }

private:
    using Key = std::array<uint32_t, 3>;
    struct Entry {
        Key key;
        Vec3 result;
        bool used;
    };
    static constexpr int BITS = 12;
    static constexpr size_t SIZE = size_t(1) << BITS;
    std::vector<Entry> entries_;
};

template <typename Element>
void appendAll(std::vector<Element>& to, const std::vector<Element>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void MeshAdd::compute() {
    if (inputs.size() == 0) {
        clearMesh();
        return;
    }
    std::vector<MeshOperator*> sources;
    int64_t pointCount = 0, stripCount = 0, stripVertexCount = 0, triangleCount = 0, quadCount = 0;
    for (int32_t i = 0; i < inputs.size(); ++i) {
        MeshOperator* source = executedInput(i);
        if (!source) continue;
        const Mesh& in = source->mesh;
        pointCount += int64_t(in.points.size());
        stripCount += int64_t(in.strips.size());
        stripVertexCount += totalVertexCount(in.strips);
        triangleCount += int64_t(in.triangles.size());
        quadCount += int64_t(in.quads.size());
        mesh.uvSetCount = std::max(mesh.uvSetCount, in.uvSetCount);
        sources.push_back(source);
    }

    // Built aside first: an input may be wired to this very operator.
    Mesh sum;
    const bool pointsFit = fitsInList(pointCount, 1);
    const bool stripsFit = fitsInList(stripCount, 1) && fitsInList(stripVertexCount, 1);
    const bool trianglesFit = fitsInList(triangleCount, 3);
    const bool quadsFit = fitsInList(quadCount, 4);
    if (!reserveVertices((pointsFit ? pointCount : 0) + (stripsFit ? stripVertexCount : 0) +
                         (trianglesFit ? 3 * triangleCount : 0) + (quadsFit ? 4 * quadCount : 0))) {
        return;
    }
    if (pointsFit) sum.points.reserve(size_t(pointCount));
    if (stripsFit) sum.strips.reserve(size_t(stripCount));
    if (trianglesFit) sum.triangles.reserve(size_t(triangleCount));
    if (quadsFit) sum.quads.reserve(size_t(quadCount));
    for (const MeshOperator* source : sources) {
        const Mesh& in = source->mesh;
        if (pointsFit) appendAll(sum.points, in.points);
        if (stripsFit) appendAll(sum.strips, in.strips);
        if (trianglesFit) appendAll(sum.triangles, in.triangles);
        if (quadsFit) appendAll(sum.quads, in.quads);
    }
    mesh.points = std::move(sum.points);
    mesh.strips = std::move(sum.strips);
    mesh.triangles = std::move(sum.triangles);
    mesh.quads = std::move(sum.quads);
}

void MeshMultiply::compute() {
    clearMesh();
    if (inputs.size() != 1) return;
    const MeshOperator* source = executedInput(0);
    if (!source) return;
    // Wired to itself, the input was emptied by clearMesh above, so reading
    // it while writing the lists is safe.
    const Mesh& in = source->mesh;
    mesh.uvSetCount = in.uvSetCount;
    const int32_t copies = count.getValue();
    if (copies <= 0) return;
    const Matrix4 step = fromTRS(translation.getValue(), rotation.getValue(), scale.getValue());
    const int64_t perCopy = vertexCount(in);
    if (!reserveVertices(fitsInList(int64_t(copies) * perCopy, 1) ? int64_t(copies) * perCopy : 0)) return;

    if (fitsInList(int64_t(copies) * int64_t(in.points.size()), 1)) {
        mesh.points = repeatedCopies(in.points, copies, step);
    }
    if (fitsInList(int64_t(copies) * int64_t(in.strips.size()), 1) &&
        fitsInList(int64_t(copies) * totalVertexCount(in.strips), 1)) {
        mesh.strips = repeatedCopies(in.strips, copies, step);
    }
    if (fitsInList(int64_t(copies) * int64_t(in.triangles.size()), 3)) {
        mesh.triangles = repeatedCopies(in.triangles, copies, step);
    }
    if (fitsInList(int64_t(copies) * int64_t(in.quads.size()), 4)) {
        mesh.quads = repeatedCopies(in.quads, copies, step);
    }
}

void MeshTransform::compute() {
    const MeshOperator* source = inputs.size() == 1 ? executedInput(0) : nullptr;
    if (!source) {
        clearMesh();
        return;
    }
    const Matrix4 m = fromTRS(translation.getValue(), rotation.getValue(), scale.getValue());
    if (!reserveVertices(vertexCount(source->mesh))) return;
    copyKeepingSameSizedArrays(mesh, source->mesh);
    forEachVertexPair(mesh, source->mesh, [&m](Vertex& out, const Vertex& in) {
        Vec3 position = in.position, normal = in.normal;
        out.position = transformPoint(m, position);
        out.normal = transformDirection(m, normal);
    });
}

void MeshWave::compute() {
    const MeshOperator* source = inputs.size() == 1 ? executedInput(0) : nullptr;
    if (!source) {
        clearMesh();
        return;
    }
    const Vec3 o = offset.getValue(), g = gain.getValue();
    const Vec3 p1 = phase1.getValue(), f1 = frequency1.getValue(), a1 = amplitude1.getValue();
    const Vec3 p2 = phase2.getValue(), f2 = frequency2.getValue(), a2 = amplitude2.getValue();
    // Every output coordinate reads the undisplaced input position.
    auto wave = [&](Vec3 p) -> Vec3 {
        return {g.x * p.x + o.x + a1.x * std::sin(p.y * f1.x + p1.x) + a2.x * std::sin(p.z * f2.x + p2.x),
                g.y * p.y + o.y + a1.y * std::sin(p.x * f1.y + p1.y) + a2.y * std::sin(p.z * f2.y + p2.y),
                g.z * p.z + o.z + a1.z * std::sin(p.x * f1.z + p1.z) + a2.z * std::sin(p.y * f2.z + p2.z)};
    };
    if (!reserveVertices(vertexCount(source->mesh))) return;
    copyKeepingSameSizedArrays(mesh, source->mesh);
    PositionMemo memo;
    forEachVertexPair(mesh, source->mesh, [&](Vertex& out, const Vertex& in) {
        out.position = memo.lookUp(in.position, wave);
    });
    computeFlatNormals();
}

}  // namespace tarnwick
