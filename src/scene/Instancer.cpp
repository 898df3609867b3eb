#include "scene/Instancer.h"

#include "mesh/Mesh.h"
#include "platform/gl/GlContext.h"
#include "scene/CompositionNodes.h"
#include "scene/MeshToScene.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

GLenum instancePrimitive(ImmediatePrimitive primitive) {
    switch (primitive) {
    case ImmediatePrimitive::Points: return GL_POINTS;
    case ImmediatePrimitive::LineStrip: return GL_LINE_STRIP;
    case ImmediatePrimitive::Triangles: return GL_TRIANGLES;
    case ImmediatePrimitive::Quads: return GL_QUADS;
    }
    return GL_POINTS;
}

// Sends the instances' vertex calls to the current GL context.
class InstancerGlSink final : public ImmediateSink {
public:
    explicit InstancerGlSink(const GlFunctions& gl) : gl_(gl) {}
    void begin(ImmediatePrimitive primitive) override { gl_.Begin(instancePrimitive(primitive)); }
    void normal(Vec3 n) override { gl_.Normal3fv(&n.x); }
    void color(Color c) override { gl_.Color4ubv(&c.r); }
    void color(Vec4 c) override { gl_.Color4fv(&c.x); }
    void texCoord(Vec2 uv) override { gl_.TexCoord2fv(&uv.x); }
    void vertex(Vec3 p) override { gl_.Vertex3fv(&p.x); }
    void end() override { gl_.End(); }

private:
    const GlFunctions& gl_;
};

bool finiteMatrix(const Matrix4& matrix) {
    return std::all_of(std::begin(matrix.m), std::end(matrix.m), [](float x) { return std::isfinite(x); });
}

bool sameOrBothNaN(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

int32_t ringIndex(int32_t i, int32_t n) { return (i % n + n) % n; }

Vec4 colourAsFloats(Color c) { return {float(c.r), float(c.g), float(c.b), float(c.a)}; }

Vec2 blendTrail(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Vec3 blendTrail(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

TrailVertex* trailVertexRow(InstanceRecord& record, int32_t slice) {
    return record.vertexHistory.data() + size_t(slice) * size_t(record.vertexCount);
}
TrailVertex* trailPointRow(InstanceRecord& record, int32_t slice) {
    return record.pointHistory.data() + size_t(slice) * size_t(record.pointCount);
}

Vec2 selectedUv(const Vertex& v, bool secondSet) { return secondSet ? v.uv1 : v.uv0; }

// Where one drawn instance stands this frame.
struct InstancePlacement {
    int32_t slot;
    Matrix4 vertexMatrix;
    Matrix4 normalMatrix;
};

// Draws one vertex of an instance and keeps it, as drawn, for the trail.
struct InstanceVertexWriter {
    ImmediateSink& sink;
    const InstancePlacement& placement;
    bool secondSet;
    Vec2 uvShift;

    void operator()(const Vertex& v, TrailVertex* keep) const {
        Vec3 position = transformPoint(placement.vertexMatrix, v.position);
        Vec4 n = transformVec4(placement.normalMatrix, {v.normal.x, v.normal.y, v.normal.z, 0});
        Vec3 normal = {n.x, n.y, n.z};
        Vec2 uv = selectedUv(v, secondSet);
        emitVertexByteColor(sink, position, normal, v.color, uv);
        if (keep) *keep = {position, normal, uv + uvShift};
    }
};

// One band of a trail, from a near row of vertices and points to a far
// one: two triangles per consecutive pair of vertices, one line per point.
// The far row is pulled towards the near one by pull (1 keeps it in place).
struct TrailBand {
    const TrailVertex* nearVertices;
    const TrailVertex* nearPoints;
    const TrailVertex* farVertices;
    const TrailVertex* farPoints;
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
    TrailPainter(ImmediateSink& sink, const InstanceRecord& record) : sink_(sink), record_(record) {}

    void band(const TrailBand& b) const {
        if (record_.vertexCount > 1) {
            sink_.begin(ImmediatePrimitive::Triangles);
            for (int32_t i = 0; i + 1 < record_.vertexCount; ++i) {
                const Corner corners[6] = {{false, i}, {false, i + 1}, {true, i + 1},
                                           {false, i}, {true, i + 1},  {true, i}};
                for (Corner c : corners) emit(b, b.nearVertices, b.farVertices, record_.currentVertices, c);
            }
            sink_.end();
        }
        for (int32_t k = 0; k < record_.pointCount; ++k) {
            // A line strip of two vertices draws what one line would.
            sink_.begin(ImmediatePrimitive::LineStrip);
            emit(b, b.nearPoints, b.farPoints, record_.currentPoints, {false, k});
            emit(b, b.nearPoints, b.farPoints, record_.currentPoints, {true, k});
            sink_.end();
        }
    }

private:
    struct Corner {
        bool far;
        int32_t index;
    };

    void emit(const TrailBand& b, const TrailVertex* nearRow, const TrailVertex* farRow,
              const std::vector<TrailVertex>& now, Corner c) const {
        Vec2 uv = now[size_t(c.index)].texCoord;
        const TrailVertex& nearVertex = nearRow[c.index];
        if (!c.far) {
            emitVertexFloatColor(sink_, nearVertex.position, nearVertex.normal, b.nearColor, uv + b.nearShift);
            return;
        }
        const TrailVertex& farVertex = farRow[c.index];
        emitVertexFloatColor(sink_, blendTrail(nearVertex.position, farVertex.position, b.pull), farVertex.normal,
                             b.farColor, blendTrail(uv + b.nearShift, uv + b.farShift, b.pull));
    }

    ImmediateSink& sink_;
    const InstanceRecord& record_;
};

}  // namespace

MeshOperator* InstanceRecord::mesh() const { return meshNode ? meshNode->inputAs<MeshOperator>(0) : nullptr; }

void InstanceRecord::meshBounds(Vec3& minimum, Vec3& size) const {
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
    size.quadOffset = size.triangleOffset + 3 * int32_t(m.triangles.size());
    size.vertexCount = size.quadOffset + 4 * int32_t(m.quads.size());
    size.pointCount = int32_t(m.points.size());
    return size;
}

}  // namespace

void InstanceRecord::resetTrail(int32_t length) {
    trailLength = length;
    SliceSize size = trailSliceOf(mesh());
    triangleOffset = size.triangleOffset;
    quadOffset = size.quadOffset;
    vertexCount = size.vertexCount;
    pointCount = size.pointCount;
    currentVertices.assign(size_t(vertexCount), TrailVertex{});
    currentPoints.assign(size_t(pointCount), TrailVertex{});
    vertexHistory.assign(size_t(trailLength) * size_t(vertexCount), TrailVertex{});
    pointHistory.assign(size_t(trailLength) * size_t(pointCount), TrailVertex{});
    clearTrail();
}

bool InstanceRecord::fitsMesh() const {
    SliceSize size = trailSliceOf(mesh());
    return size.triangleOffset == triangleOffset && size.quadOffset == quadOffset && size.vertexCount == vertexCount &&
           size.pointCount == pointCount;
}

void InstanceRecord::clearTrail() {
    trailPosition = 0;
    trailFull = false;
    lastSampleTime = NEVER_SAMPLED;
    std::fill(vertexHistory.begin(), vertexHistory.end(), TrailVertex{});
    std::fill(pointHistory.begin(), pointHistory.end(), TrailVertex{});
}

void Instancer::execute() {
    if (!needsExecution()) return;
    markClean();
    if (inputs.size() != 2) return;
    for (Operator* input : inputs) {
        if (input->isDirty() || forceEvaluation) input->execute();
    }
    EmitterState emitter;
    if (auto* source = inputAs<EmitOperator>(1)) emitter = source->state;
    // Only the capacity shapes the ring: rate and lifetime are read at every
    // step, so a curve may drive them without starting the simulation again.
    bool rebuilding = inputs[0]->version() != sceneVersion_ || builtCapacity_ != emitter.capacity;
    if (rebuilding) rebuild(emitter);
    const int32_t modes[4] = {sampleMode.getValue(), rotationMode.getValue(), stretchMode.getValue(),
                              trailLength.getValue()};
    if (rebuilding || !resetStart_ || !sameOrBothNaN(*resetStart_, startTime) ||
        !std::equal(std::begin(modes), std::end(modes), resetModes_)) {
        std::copy(std::begin(modes), std::end(modes), resetModes_);
        resetAt(startTime);
    }
}

void Instancer::findMeshes(Operator* node, const Matrix4& top, std::vector<FoundMesh>& found) {
    auto* scene = dynamic_cast<SceneOperator*>(node);
    if (!scene) return;
    Matrix4 matrix = top;
    if (auto* transform = dynamic_cast<SceneTransform*>(scene)) matrix = multiply(top, transform->matrix);
    for (int32_t i = 0, n = scene->childCount(); i < n; ++i) findMeshes(scene->child(i), matrix, found);
    if (scene->typeId() == MeshToScene::TYPE_ID && scene->inputs.size() == 1) found.push_back({scene, matrix});
}

void Instancer::rebuild(const EmitterState& emitter) {
    sceneVersion_ = inputs[0]->version();
    builtCapacity_ = emitter.capacity;
    std::vector<FoundMesh> found;
    findMeshes(inputs[0], Matrix4::identity(), found);
    emission_ = found.size() == 1;
    size_t n = emission_ ? size_t(std::clamp(emitter.capacity, 0, MAX_RING_SLOTS))
                         : std::min(found.size(), size_t(MAX_RING_SLOTS));
    records_.assign(n, InstanceRecord{});
    instances_.clear();
    for (size_t i = 0; i < n; ++i) {
        const FoundMesh& shown = found[emission_ ? 0 : i];
        records_[i].meshNode = shown.node;
        records_[i].matrix = emission_ ? Matrix4::identity() : shown.matrix;
        instances_.push_back(&records_[i]);
    }
    ring_ = BodyRing(int32_t(n), emission_);
    for (size_t i = 0; i < n; ++i) ring_.current[i].fromInstance(records_[i]);
    ring_.previous = ring_.current;
    rebuilt_ = true;
}

void Instancer::resetAt(float t0) {
    int32_t length = std::clamp(trailLength.getValue(), 0, MAX_TRAIL_LENGTH);
    for (size_t i = 0; i < records_.size(); ++i) {
        InstanceRecord& record = records_[i];
        record.resetTrail(length);
        record.time = t0;
        record.elapsed = 0;
        RigidBody& body = ring_.current[i];
        body.setSampleMode(sampleMode.getValue());
        body.setRotationMode(rotationMode.getValue());
        body.setStretchMode(stretchMode.getValue());
        body.setupShape(record);
        body.resetState();
        body.toInstance(record);
    }
    ring_.reset(t0);
    previousStepTime_ = currentStepTime_ = t0;
    // Snapshot times count steps from the start, whatever ran before.
    stepCounter_ = 0;
    snapshots_.clear();
    takeSnapshot();
    atStart_ = true;
    resetStart_ = t0;
}

void Instancer::takeSnapshot() { snapshots_.push_back(tarnwick::takeSnapshot(ring_, currentStepTime_)); }

void Instancer::restore(const BodySnapshot& snapshot, PhysicsOperator& physics) {
    restoreSnapshot(snapshot, ring_);
    previousStepTime_ = currentStepTime_ = snapshot.time;
    for (InstanceRecord& record : records_) {
        record.time = snapshot.time;
        record.clearTrail();
    }
    stepCounter_ = 0;
    physics.resetSimulation();
}

void Instancer::advance(float start, float now, PhysicsOperator& physics) {
    // A time that is no number cannot be reached by steps.
    if (!std::isfinite(start) || !std::isfinite(now)) return;
    if (start > now || ring_.size() == 0) {
        if (!atStart_) resetAt(start);
        return;
    }
    if (inputs.size() != 2) return;
    atStart_ = false;
    if (rebuilt_) {
        physics.resetSimulation();
        rebuilt_ = false;
    }
    seek(start, now, physics);
    while (now >= currentStepTime_) {
        // Far from the start a step can vanish in rounding; stop rather
        // than loop on the same time.
        if (currentStepTime_ + simulationStep == currentStepTime_) break;
        step(start, physics);
    }
    placeInstances(now);
}

void Instancer::seek(float start, float now, PhysicsOperator& physics) {
    // Snapshot k was taken about k intervals after the start.
    float nearest = std::floor((now - start) / SNAPSHOT_INTERVAL);
    auto count = float(snapshots_.size());
    if (previousStepTime_ > now) {
        restore(snapshots_[size_t(std::min(nearest, count - 1))], physics);
    } else if (now > currentStepTime_ && nearest < count) {
        const BodySnapshot& ahead = snapshots_[size_t(nearest)];
        if (now - currentStepTime_ > now - ahead.time && now - ahead.time > 2 * simulationStep) {
            restore(ahead, physics);
        }
    }
}

void Instancer::step(float start, PhysicsOperator& physics) {
    previousStepTime_ = currentStepTime_;
    currentStepTime_ += simulationStep;
    EmitOperator* emitter = emission_ ? inputAs<EmitOperator>(1) : nullptr;
    int32_t spawned = ring_.simulateStep(currentStepTime_, start, physics, emitter, instances_);
    for (int32_t j = 0; j < spawned; ++j) {
        auto slot = size_t(ringIndex(ring_.tail - spawned + j, ring_.size()));
        records_[slot].time = ring_.birthTimes[slot];
        records_[slot].clearTrail();
    }
    stepCounter_ = (stepCounter_ + 1) % STEPS_PER_SNAPSHOT;
    if (stepCounter_ == 0 &&
        std::floor((2 * simulationStep + previousStepTime_ - start) / SNAPSHOT_INTERVAL) >= float(snapshots_.size())) {
        takeSnapshot();
    }
}

void Instancer::placeInstances(float now) {
    float f = (now - previousStepTime_) / simulationStep;
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        auto slot = size_t(ring_.liveSlot(j));
        InstanceRecord& record = records_[slot];
        record.matrix = interpolateRigid(ring_.previous[slot].worldTransform, ring_.current[slot].worldTransform, f);
        record.elapsed = now - record.time;
        record.time = now;
    }
}

void Instancer::draw(ScenePass& pass) {
    if (pass.pass != 1 || inputs.size() != 2) return;
    const GlFunctions& gl = currentGl();
    Matrix4 modelview;
    gl.GetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    InstancerGlSink sink(gl);
    drawInstances(pass, modelview, sink);
}

void Instancer::drawInstances(const ScenePass& pass, const Matrix4& modelview, ImmediateSink& sink) {
    if (pass.pass != 1 || inputs.size() != 2) return;
    execute();
    if (records_.empty()) return;
    bool secondSet = pass.uvSet >= 1;
    Matrix4 facing = modelview;
    invertRigid(facing);
    bool billboarded = billboard.getValue() != 0;
    Vec2 slotShift = slotUvOffset.getValue();

    std::vector<InstancePlacement> placed;
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        int32_t slot = ring_.liveSlot(j);
        InstanceRecord& record = records_[size_t(slot)];
        Matrix4 m = record.matrix;
        if (billboarded) {
            m = facing;
            std::copy(record.matrix.m + 12, record.matrix.m + 15, m.m + 12);
        }
        // A body that went wrong is left out rather than drawn from NaN.
        if (!finiteMatrix(m)) continue;
        Matrix4 normalMatrix = m;
        normalMatrix.m[12] = normalMatrix.m[13] = normalMatrix.m[14] = 0;
        placed.push_back({slot, m, normalMatrix});
        // A mesh that changed size since the reset starts its trail again,
        // so the buffers always fit the vertices written into them.
        if (!record.fitsMesh()) record.resetTrail(record.trailLength);
    }

    auto writer = [&](const InstancePlacement& p) {
        return InstanceVertexWriter{sink, p, secondSet, slotShift * float(p.slot)};
    };
    auto meshOf = [&](const InstancePlacement& p) -> const Mesh* {
        const MeshOperator* source = records_[size_t(p.slot)].mesh();
        return source ? &source->mesh : nullptr;
    };

    sink.begin(ImmediatePrimitive::Points);
    for (const InstancePlacement& p : placed) {
        if (const Mesh* m = meshOf(p)) {
            auto& keep = records_[size_t(p.slot)].currentPoints;
            for (size_t k = 0; k < m->points.size(); ++k) writer(p)(m->points[k], &keep[k]);
        }
    }
    sink.end();
    for (const InstancePlacement& p : placed) {
        const Mesh* m = meshOf(p);
        if (!m || m->strips.empty()) continue;
        TrailVertex* keep = records_[size_t(p.slot)].currentVertices.data();
        sink.begin(ImmediatePrimitive::LineStrip);
        for (const LineStrip& strip : m->strips) {
            for (const Vertex& v : strip.vertices) writer(p)(v, keep++);
        }
        sink.end();
    }
    sink.begin(ImmediatePrimitive::Triangles);
    for (const InstancePlacement& p : placed) {
        if (const Mesh* m = meshOf(p)) {
            InstanceRecord& record = records_[size_t(p.slot)];
            TrailVertex* keep = record.currentVertices.data() + record.triangleOffset;
            for (const Triangle& t : m->triangles) {
                for (const Vertex& v : t.vertices) writer(p)(v, keep++);
            }
        }
    }
    sink.end();
    sink.begin(ImmediatePrimitive::Quads);
    for (const InstancePlacement& p : placed) {
        if (const Mesh* m = meshOf(p)) {
            InstanceRecord& record = records_[size_t(p.slot)];
            TrailVertex* keep = record.currentVertices.data() + record.quadOffset;
            for (const Quad& q : m->quads) {
                for (const Vertex& v : q.vertices) writer(p)(v, keep++);
            }
        }
    }
    sink.end();

    for (const InstancePlacement& p : placed) drawTrail(records_[size_t(p.slot)], sink);
}

void Instancer::drawTrail(InstanceRecord& record, ImmediateSink& sink) {
    int32_t slices = record.trailLength;
    float interval = trailInterval.getValue();
    float elapsed = record.time - record.lastSampleTime;
    // A non-positive interval samples every frame; the fraction of it that
    // passed is taken as none rather than as an infinity.
    float s = interval > 0 ? elapsed / interval : 0.0f;
    Vec2 scroll = trailScroll.getValue() * s;
    int32_t segments = (record.trailFull ? slices : record.trailPosition) - 1;
    int32_t p = record.trailPosition;
    int32_t v = record.vertexCount;

    // A mesh with no vertices and no points (a generator asked for no
    // faces) leaves empty history rows: there is no band to draw.
    if (segments > 1 && (v > 0 || record.pointCount > 0)) {
        Vec4 nearColor = colourAsFloats(trailColor.getValue()) * (1.0f / 255.0f);
        Vec4 colorStep = (colourAsFloats(trailFarColor.getValue()) - colourAsFloats(trailColor.getValue())) *
                         (1.0f / (255.0f * float(slices)));
        Vec4 ca = nearColor + colorStep * s;
        Vec4 cb = ca + colorStep;
        auto storedScroll = [&](int32_t slice) {
            return v > 0 ? trailVertexRow(record, slice)->texCoord : trailPointRow(record, slice)->texCoord;
        };
        auto band = [&](int32_t nearSlice, int32_t farSlice, Vec2 nearShift, Vec2 farShift, float pull) {
            return TrailBand{trailVertexRow(record, nearSlice), trailPointRow(record, nearSlice), trailVertexRow(record, farSlice),
                             trailPointRow(record, farSlice), ca, cb, nearShift, farShift, pull};
        };
        TrailPainter painter(sink, record);
        painter.band({record.currentVertices.data(), record.currentPoints.data(), trailVertexRow(record, p),
                      trailPointRow(record, p), nearColor, ca, {0, 0}, scroll});
        Vec2 shift = scroll;
        for (int32_t k = 0; k <= segments - 2; ++k) {
            int32_t a = ringIndex(p - k, slices);
            Vec2 farShift = shift + storedScroll(a);
            painter.band(band(a, ringIndex(a - 1, slices), shift, farShift, 1.0f));
            shift = farShift;
            ca = ca + colorStep;
            cb = cb + colorStep;
        }
        int32_t oldest = ringIndex(p - segments + 1, slices);
        float pull = record.trailFull ? std::clamp(1.0f - s, 0.0f, 1.0f) : 1.0f;
        painter.band(band(oldest, ringIndex(oldest - 1, slices), shift, shift + storedScroll(oldest), pull));
    }

    if (slices > 0 && elapsed > interval) {
        p = (p + 1) % slices;
        record.trailPosition = p;
        if (p == 0) record.trailFull = true;
        for (TrailVertex& current : record.currentVertices) current.texCoord = scroll;
        for (TrailVertex& current : record.currentPoints) current.texCoord = scroll;
        std::copy(record.currentVertices.begin(), record.currentVertices.end(), trailVertexRow(record, p));
        std::copy(record.currentPoints.begin(), record.currentPoints.end(), trailPointRow(record, p));
        record.lastSampleTime = record.time;
    }
}

}  // namespace tarnwick
