// InstanceTrail: where an instance stood at fixed intervals of show time, and
// the bands drawn from where it stands now back through those places. The
// places are taken from the simulation's steps, never from drawn frames, so a
// trail is the same at any frame rate and after a jump.
#pragma once

#include "base/Matrix4.h"
#include "base/Vec.h"
#include "mesh/ImmediateSink.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarnwick {

struct Mesh;

// One vertex as an instance or a trail slice draws it.
struct TrailVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 texCoord;
};
static_assert(sizeof(TrailVertex) == 32);

// The vertices of an instance's mesh placed once: the non-point vertices
// (strips, then triangles, then quads) and the points.
struct TrailRow {
    std::vector<TrailVertex> vertices;
    std::vector<TrailVertex> points;
};

// Where the instance stood at one sample time.
struct TrailSample {
    float time = 0;
    Matrix4 placement;
};

// The newest samples of one instance, at most capacity of them.
class TrailSamples {
public:
    // Sizes the history and empties it.
    void reset(int32_t capacity);
    // Empties the history, keeping its size; the next sample is the first.
    void clear();
    // Adds the newest sample; a full history drops its oldest.
    void add(const TrailSample& sample);

    int32_t capacity() const { return int32_t(ring_.size()); }
    int32_t count() const { return count_; }
    // The j-th newest sample, 0 the newest; j below count.
    const TrailSample& newest(int32_t j) const;

    // Samples taken since the instance was born: the next one is due at its
    // birth plus this many intervals.
    int32_t taken = 0;

private:
    std::vector<TrailSample> ring_;
    int32_t next_ = 0;
    int32_t count_ = 0;
};

// What every trail of an instancer is drawn with. Colours are 0 to 1.
struct TrailStyle {
    int32_t length = 0;
    float interval = 0;
    Vec4 nearColor;
    Vec4 farColor;
    // Texture coordinates the trail scrolls by per interval.
    Vec2 scroll;
};

// Places mesh's vertices with placement (the normals by its rotation, no
// translation) into row, in the order the instancer draws them.
void placeRow(const Mesh& mesh, const Matrix4& placement, TrailRow& row);

// Draws the trail of an instance at show time now: a band from current (the
// vertices just drawn, whose texture coordinates the whole trail takes) to
// the newest sample at or before now, then one between each pair of older
// samples, up to style.length samples. The colour runs from the near to the
// far colour; a full trail's last band shrinks as the next sample comes
// nearer. rowOf gives a sample's vertices; slices is scratch.
template <typename RowOf>
void drawTrail(ImmediateSink& sink, const TrailStyle& style, float now, const TrailSamples& samples,
               const TrailRow& current, RowOf rowOf, std::vector<TrailRow>& slices);

// The drawing once the slices are placed: slices[0] is the newest visible
// sample, taken sinceNewest intervals ago; full says the trail holds
// style.length samples.
void drawTrailBands(ImmediateSink& sink, const TrailStyle& style, float sinceNewest, bool full,
                    const TrailRow& current, const std::vector<TrailRow>& slices, int32_t count);

template <typename RowOf>
void drawTrail(ImmediateSink& sink, const TrailStyle& style, float now, const TrailSamples& samples,
               const TrailRow& current, RowOf rowOf, std::vector<TrailRow>& slices) {
    // Samples past now are the simulation's next step's; they show later.
    int32_t skipped = 0;
    while (skipped < samples.count() && samples.newest(skipped).time > now) ++skipped;
    int32_t count = std::min(samples.count() - skipped, style.length);
    // Fewer than three samples make no band of their own (as one slice
    // behind a bare instance would only flicker).
    if (count < 3 || (current.vertices.empty() && current.points.empty())) return;
    if (int32_t(slices.size()) < count) slices.resize(size_t(count));
    for (int32_t j = 0; j < count; ++j) rowOf(samples.newest(skipped + j).placement, slices[size_t(j)]);
    float since = style.interval > 0 ? (now - samples.newest(skipped).time) / style.interval : 0.0f;
    drawTrailBands(sink, style, since, count == style.length, current, slices, count);
}

}  // namespace tarnwick
