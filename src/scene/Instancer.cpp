#include "scene/Instancer.h"

#include "mesh/Mesh.h"
#include "platform/gl/GlContext.h"
#include "scene/CompositionNodes.h"
#include "scene/InstanceDrawing.h"
#include "scene/MeshToScene.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

bool finiteMatrix(const Matrix4& matrix) {
    return std::all_of(std::begin(matrix.m), std::end(matrix.m), [](float x) { return std::isfinite(x); });
}

bool sameOrBothNaN(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

int32_t ringIndex(int32_t i, int32_t n) { return (i % n + n) % n; }

Vec4 colorAsFloats(Color c) { return {float(c.r), float(c.g), float(c.b), float(c.a)}; }

}  // namespace

void Instancer::compute() {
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
    snapshots_.clear();
    snapshots_.takeIfDue(ring_, records_, currentStepTime_, stepsSinceStart_);
    atStart_ = true;
    resetStart_ = t0;
}

void Instancer::restore(size_t index, PhysicsOperator& physics) {
    stepsSinceStart_ = snapshots_.restore(index, ring_, records_);
    previousStepTime_ = currentStepTime_ = snapshots_.bodies()[index].time;
    resumeFields(snapshots_.bodies()[index], ring_, physics);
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
    if (snapshots_.bodies().empty() || ring_.size() == 0) {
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
    size_t nearest = snapshots_.nearest(start, now);
    if (previousStepTime_ > now) {
        restore(nearest, physics);
    } else if (now > currentStepTime_) {
        // Ahead of the last step, a snapshot nearer to now saves the steps
        // up to it.
        float ahead = snapshots_.bodies()[nearest].time;
        if (now - currentStepTime_ > now - ahead && now - ahead > 2 * simulationStep) restore(nearest, physics);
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
    snapshots_.takeIfDue(ring_, records_, currentStepTime_, stepsSinceStart_);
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
    GlImmediateSink sink(gl);
    drawInstances(pass, modelview, sink);
}

void Instancer::drawInstances(const ScenePass& pass, const Matrix4& modelview, ImmediateSink& sink) {
    if (pass.pass != 1 || inputs.size() != 2) return;
    execute();
    if (records_.empty()) return;
    Matrix4 facing = modelview;
    invertRigid(facing);
    bool billboarded = billboard.getValue() != 0;

    std::vector<InstancePlacement> placed;
    for (int32_t j = 0, live = ring_.liveCount(); j < live; ++j) {
        int32_t slot = ring_.liveSlot(j);
        InstanceRecord& record = records_[size_t(slot)];
        Matrix4 m = drawnPlacement(record.matrix, billboarded, facing);
        // A body that went wrong is left out rather than drawn from NaN.
        if (!finiteMatrix(m)) continue;
        Matrix4 normalMatrix = m;
        normalMatrix.m[12] = normalMatrix.m[13] = normalMatrix.m[14] = 0;
        placed.push_back({slot, m, normalMatrix});
        // A mesh that changed size since the reset gets rows of its size, so
        // they always fit the vertices written into them.
        if (!record.fitsMesh()) record.fitMesh();
    }

    drawInstanceMeshes(sink, records_, placed, pass.uvSet >= 1, slotUvOffset.getValue());

    TrailStyle style{0, trailInterval_, colorAsFloats(trailColor.getValue()) * (1.0f / 255.0f),
                     colorAsFloats(trailFarColor.getValue()) * (1.0f / 255.0f), trailScroll.getValue()};
    for (const InstancePlacement& p : placed) {
        InstanceRecord& record = records_[size_t(p.slot)];
        const MeshOperator* source = record.mesh();
        if (!source || record.trailLength == 0) continue;
        style.length = record.trailLength;
        auto rowOf = [&](const Matrix4& placement, TrailRow& row) {
            placeRow(source->mesh, drawnPlacement(placement, billboarded, facing), row);
        };
        drawTrail(sink, style, record.time, record.trail, record.current, rowOf, trailSlices_);
    }
}

}  // namespace tarnwick
