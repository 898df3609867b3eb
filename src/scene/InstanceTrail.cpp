#include "scene/InstanceTrail.h"

#include "mesh/Mesh.h"

#include <cassert>

namespace tarnwick {

void TrailSamples::reset(int32_t capacity) {
    ring_.assign(size_t(std::max(capacity, 0)), TrailSample{});
    clear();
}

void TrailSamples::clear() {
    next_ = 0;
    count_ = 0;
    taken = 0;
}

void TrailSamples::add(const TrailSample& sample) {
    if (ring_.empty()) return;
    ring_[size_t(next_)] = sample;
    next_ = (next_ + 1) % capacity();
    count_ = std::min(count_ + 1, capacity());
}

const TrailSample& TrailSamples::newest(int32_t j) const {
    assert(j >= 0 && j < count_);
    return ring_[size_t((next_ - 1 - j + 2 * capacity()) % capacity())];
}

void placeRow(const Mesh& mesh, const Matrix4& placement, TrailRow& row) {
    Matrix4 rotation = placement;
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
    auto place = [&](const Vertex& v) {
        Vec4 n = transformVec4(rotation, {v.normal.x, v.normal.y, v.normal.z, 0});
        return TrailVertex{transformPoint(placement, v.position), {n.x, n.y, n.z}, {0, 0}};
    };
    row.vertices.clear();
    row.points.clear();
    for (const LineStrip& strip : mesh.strips) {
        for (const Vertex& v : strip.vertices) row.vertices.push_back(place(v));
    }
    for (const Triangle& t : mesh.triangles) {
        for (const Vertex& v : t.vertices) row.vertices.push_back(place(v));
    }
    for (const Quad& q : mesh.quads) {
        for (const Vertex& v : q.vertices) row.vertices.push_back(place(v));
    }
    for (const Vertex& v : mesh.points) row.points.push_back(place(v));
}

namespace {

Vec2 blendTrail(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Vec3 blendTrail(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// One band of a trail, from a near row to a far one: two triangles per
// consecutive pair of vertices, one line per point. The far row is pulled
// towards the near one by pull (1 keeps it in place).
struct TrailBand {
    const TrailRow& nearRow;
    const TrailRow& farRow;
    Vec4 nearColor;
    Vec4 farColor;
    Vec2 nearShift;
    Vec2 farShift;
    float pull = 1.0f;
};

// Texture coordinates along a trail are those the instance has now, shifted
// by the scroll accumulated from the instance to the row.
class TrailPainter {
public:
    TrailPainter(ImmediateSink& sink, const TrailRow& current) : sink_(sink), current_(current) {}

    void band(const TrailBand& b) const {
        // A mesh that changed since the samples were placed gives rows of
        // another size; only what both rows hold is drawn.
        const auto vertexCount = int32_t(std::min({current_.vertices.size(), b.nearRow.vertices.size(),
                                                   b.farRow.vertices.size()}));
        const auto pointCount =
            int32_t(std::min({current_.points.size(), b.nearRow.points.size(), b.farRow.points.size()}));
        if (vertexCount > 1) {
            sink_.begin(ImmediatePrimitive::Triangles);
            for (int32_t i = 0; i + 1 < vertexCount; ++i) {
                const Corner corners[6] = {{false, i}, {false, i + 1}, {true, i + 1},
                                           {false, i}, {true, i + 1},  {true, i}};
                for (Corner c : corners) emit(b, b.nearRow.vertices, b.farRow.vertices, current_.vertices, c);
            }
            sink_.end();
        }
        for (int32_t k = 0; k < pointCount; ++k) {
            // A line strip of two vertices draws what one line would.
            sink_.begin(ImmediatePrimitive::LineStrip);
            emit(b, b.nearRow.points, b.farRow.points, current_.points, {false, k});
            emit(b, b.nearRow.points, b.farRow.points, current_.points, {true, k});
            sink_.end();
        }
    }

private:
    struct Corner {
        bool far;
        int32_t index;
    };

    void emit(const TrailBand& b, const std::vector<TrailVertex>& nearRow, const std::vector<TrailVertex>& farRow,
              const std::vector<TrailVertex>& now, Corner c) const {
        Vec2 uv = now[size_t(c.index)].texCoord;
        const TrailVertex& nearVertex = nearRow[size_t(c.index)];
        if (!c.far) {
            emitVertexFloatColor(sink_, nearVertex.position, nearVertex.normal, b.nearColor, uv + b.nearShift);
            return;
        }
        const TrailVertex& farVertex = farRow[size_t(c.index)];
        emitVertexFloatColor(sink_, blendTrail(nearVertex.position, farVertex.position, b.pull), farVertex.normal,
                             b.farColor, blendTrail(uv + b.nearShift, uv + b.farShift, b.pull));
    }

    ImmediateSink& sink_;
    const TrailRow& current_;
};

}  // namespace

void drawTrailBands(ImmediateSink& sink, const TrailStyle& style, float sinceNewest, bool full,
                    const TrailRow& current, const std::vector<TrailRow>& slices, int32_t count) {
    const Vec4 colorStep = (style.farColor - style.nearColor) * (1.0f / float(style.length));
    Vec4 ca = style.nearColor + colorStep * sinceNewest;
    Vec4 cb = ca + colorStep;
    const Vec2 scroll = style.scroll * sinceNewest;
    TrailPainter painter(sink, current);
    painter.band({current, slices[0], style.nearColor, ca, {0, 0}, scroll});
    Vec2 shift = scroll;
    for (int32_t j = 0; j + 1 < count; ++j) {
        // The oldest band of a full trail shrinks through the interval, so
        // the trail's end moves on smoothly until the next sample drops it.
        const bool oldest = j + 2 == count;
        const float pull = oldest && full ? std::clamp(1.0f - sinceNewest, 0.0f, 1.0f) : 1.0f;
        painter.band({slices[size_t(j)], slices[size_t(j + 1)], ca, cb, shift, shift + style.scroll, pull});
        shift = shift + style.scroll;
        ca = ca + colorStep;
        cb = cb + colorStep;
    }
}

}  // namespace tarnwick
