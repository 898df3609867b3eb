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

void InstanceRecord::resetTrail(int32_t length, int32_t sampleCapacity) {
    trailLength = length;
    fitMesh();
    trail.reset(sampleCapacity);
}

void InstanceRecord::fitMesh() {
    SliceSize size = trailSliceOf(mesh());
    triangleOffset = size.triangleOffset;
    quadOffset = size.quadOffset;
    current.vertices.assign(size_t(size.vertexCount), TrailVertex{});
    current.points.assign(size_t(size.pointCount), TrailVertex{});
}

bool InstanceRecord::fitsMesh() const {
    SliceSize size = trailSliceOf(mesh());
    return size.triangleOffset == triangleOffset && size.quadOffset == quadOffset &&
           size_t(size.vertexCount) == current.vertices.size() && size_t(size.pointCount) == current.points.size();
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
    // Read once a simulation: samples already taken were spaced by it.
    trailInterval_ = std::max(MIN_TRAIL_INTERVAL, trailInterval.getValue());
    // A step takes the samples due up to its end, which show only once the
    // show time reaches them: room for those besides the trail's own.
    int32_t capacity = length > 0 ? length + int32_t(std::ceil(simulationStep / trailInterval_)) + 1 : 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        InstanceRecord& record = records_[i];
        record.resetTrail(length, capacity);
        record.time = t0;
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
    stepsSinceStart_ = 0;
    dropSnapshots();
    takeSnapshot();
    atStart_ = true;
    resetStart_ = t0;
}

Instancer::~Instancer() { dropSnapshots(); }

void Instancer::useBudget(MemoryBudget* budget) {
    dropSnapshots();
    snapshotBudget_ = budget;
}

void Instancer::dropSnapshots() {
    if (snapshotBudget_) snapshotBudget_->give(snapshotBytes_);
    snapshotBytes_ = 0;
    snapshots_.clear();
    trailSnapshots_.clear();
    stepsPerSnapshot_ = STEPS_PER_SNAPSHOT;
}

size_t Instancer::TrailSnapshot::bytes() const {
    return sizeof *this + (counts.capacity() + taken.capacity()) * sizeof(int32_t) +
           samples.capacity() * sizeof(TrailSample);
}

void Instancer::thinSnapshots() {
    // Every other one goes, the start's stays: snapshot k is then the one
    // taken 2k intervals after the start, and the interval doubles.
    size_t kept = 0;
    for (size_t k = 0; k < snapshots_.size(); k += 2, ++kept) {
        if (kept == k) continue;
        snapshots_[kept] = std::move(snapshots_[k]);
        trailSnapshots_[kept] = std::move(trailSnapshots_[k]);
    }
    snapshots_.resize(kept);
    trailSnapshots_.resize(kept);
    int64_t bytes = 0;
    for (size_t k = 0; k < kept; ++k) bytes += int64_t(snapshots_[k].bytes() + trailSnapshots_[k].bytes());
    if (snapshotBudget_) snapshotBudget_->give(snapshotBytes_ - bytes);
    snapshotBytes_ = bytes;
    stepsPerSnapshot_ *= 2;
}

void Instancer::takeSnapshot() {
    BodySnapshot bodies = tarnwick::takeSnapshot(ring_, currentStepTime_);
    TrailSnapshot trails;
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        const TrailSamples& trail = records_[size_t(ring_.liveSlot(j))].trail;
        // The newest trailLength samples are all a later frame can show.
        int32_t kept = std::min(trail.count(), records_[size_t(ring_.liveSlot(j))].trailLength);
        trails.counts.push_back(kept);
        trails.taken.push_back(trail.taken);
        for (int32_t k = kept - 1; k >= 0; --k) trails.samples.push_back(trail.newest(k));
    }
    const auto bytes = int64_t(bodies.bytes() + trails.bytes());
    if (snapshotBudget_) {
        while (!snapshotBudget_->take(bytes, this)) {
            // Without room even after thinning, jumps simulate from the
            // snapshots there are.
            if (snapshots_.size() < 2) return;
            thinSnapshots();
            // This one may no longer fall on the thinner spacing.
            if (stepsSinceStart_ % stepsPerSnapshot_ != 0) return;
        }
    }
    snapshotBytes_ += bytes;
    snapshots_.push_back(std::move(bodies));
    trailSnapshots_.push_back(std::move(trails));
}

void Instancer::restore(size_t index, PhysicsOperator& physics) {
    const BodySnapshot& snapshot = snapshots_[index];
    restoreSnapshot(snapshot, ring_);
    previousStepTime_ = currentStepTime_ = snapshot.time;
    for (InstanceRecord& record : records_) {
        record.time = snapshot.time;
        record.trail.clear();
    }
    const TrailSnapshot& trails = trailSnapshots_[index];
    size_t next = 0;
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        TrailSamples& trail = records_[size_t(ring_.liveSlot(j))].trail;
        for (int32_t k = 0; k < trails.counts[size_t(j)]; ++k) trail.add(trails.samples[next++]);
        trail.taken = trails.taken[size_t(j)];
    }
    stepsSinceStart_ = int32_t(index) * stepsPerSnapshot_;
    physics.resetSimulation();
}

void Instancer::advance(float start, float now, PhysicsOperator& physics) {
    // A time that is no number cannot be reached by steps.
    if (!std::isfinite(start) || !std::isfinite(now)) return;
    if (start > now || ring_.size() == 0) {
        if (!atStart_) standAtStart(start, physics);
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

void Instancer::standAtStart(float start, PhysicsOperator& physics) {
    if (snapshots_.empty() || ring_.size() == 0) {
        resetAt(start);
        return;
    }
    // The first snapshot is the reset state: going back to it keeps the
    // later ones, which still hold for the same start.
    restore(0, physics);
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        auto slot = size_t(ring_.liveSlot(j));
        records_[slot].matrix = ring_.current[slot].worldTransform;
    }
    atStart_ = true;
}

void Instancer::seek(float start, float now, PhysicsOperator& physics) {
    // Snapshot k was taken k intervals after the start.
    float nearest = std::floor((now - start) / (float(stepsPerSnapshot_) * simulationStep));
    auto count = float(snapshots_.size());
    if (previousStepTime_ > now) {
        restore(size_t(std::min(nearest, count - 1)), physics);
    } else if (now > currentStepTime_ && nearest < count) {
        const BodySnapshot& ahead = snapshots_[size_t(nearest)];
        if (now - currentStepTime_ > now - ahead.time && now - ahead.time > 2 * simulationStep) {
            restore(size_t(nearest), physics);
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
        records_[slot].trail.clear();
    }
    sampleTrails();
    ++stepsSinceStart_;
    if (stepsSinceStart_ % stepsPerSnapshot_ == 0 && size_t(stepsSinceStart_ / stepsPerSnapshot_) == snapshots_.size()) {
        takeSnapshot();
    }
}

void Instancer::sampleTrails() {
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        auto slot = size_t(ring_.liveSlot(j));
        TrailSamples& trail = records_[slot].trail;
        // More samples than the history holds would only overwrite each
        // other; the rest follow at the next steps.
        for (int32_t k = 0; k < trail.capacity(); ++k) {
            float due = ring_.birthTimes[slot] + float(trail.taken) * trailInterval_;
            if (!(due <= currentStepTime_)) break;
            float f = std::clamp((due - previousStepTime_) / simulationStep, 0.0f, 1.0f);
            trail.add({due, interpolateRigid(ring_.previous[slot].worldTransform, ring_.current[slot].worldTransform, f)});
            ++trail.taken;
        }
    }
}

void Instancer::placeInstances(float now) {
    float f = (now - previousStepTime_) / simulationStep;
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        auto slot = size_t(ring_.liveSlot(j));
        InstanceRecord& record = records_[slot];
        record.matrix = interpolateRigid(ring_.previous[slot].worldTransform, ring_.current[slot].worldTransform, f);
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
        // A mesh that changed size since the reset gets rows of its size, so
        // they always fit the vertices written into them.
        if (!record.fitsMesh()) record.fitMesh();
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
            auto& keep = records_[size_t(p.slot)].current.points;
            for (size_t k = 0; k < m->points.size(); ++k) writer(p)(m->points[k], &keep[k]);
        }
    }
    sink.end();
    for (const InstancePlacement& p : placed) {
        const Mesh* m = meshOf(p);
        if (!m || m->strips.empty()) continue;
        TrailVertex* keep = records_[size_t(p.slot)].current.vertices.data();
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
            TrailVertex* keep = record.current.vertices.data() + record.triangleOffset;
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
            TrailVertex* keep = record.current.vertices.data() + record.quadOffset;
            for (const Quad& q : m->quads) {
                for (const Vertex& v : q.vertices) writer(p)(v, keep++);
            }
        }
    }
    sink.end();

    TrailStyle style{0, trailInterval_, colourAsFloats(trailColor.getValue()) * (1.0f / 255.0f),
                     colourAsFloats(trailFarColor.getValue()) * (1.0f / 255.0f), trailScroll.getValue()};
    for (const InstancePlacement& p : placed) {
        InstanceRecord& record = records_[size_t(p.slot)];
        const Mesh* m = meshOf(p);
        if (!m || record.trailLength == 0) continue;
        style.length = record.trailLength;
        auto rowOf = [&](const Matrix4& placement, TrailRow& row) {
            Matrix4 placed = placement;
            if (billboarded) {
                placed = facing;
                std::copy(placement.m + 12, placement.m + 15, placed.m + 12);
            }
            placeRow(*m, placed, row);
        };
        drawTrail(sink, style, record.time, record.trail, record.current, rowOf, trailSlices_);
    }
}

}  // namespace tarnwick
