// Instancer: turns the meshes of a scene into rigid bodies (copies spawned by
// an emitter, or the pieces of a shattered scene) and draws them with trails.
#pragma once

#include "base/Matrix4.h"
#include "base/MemoryBudget.h"
#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "mesh/ImmediateSink.h"
#include "mesh/MeshOperator.h"
#include "physics/BodyRing.h"
#include "scene/InstanceRecord.h"
#include "scene/InstanceSnapshots.h"
#include "scene/InstanceTrail.h"
#include "scene/SceneOperator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {

// Inputs: 1. the scene whose meshes are instanced; 2. the emitter. A scene
// with one mesh node is copied as many times as the emitter's capacity, and
// the copies are spawned over time; a scene with several has each mesh node
// become one body, placed where the scene's transforms put it, all alive
// from the start. SceneApplyPhysics moves the bodies through advance.
class Instancer final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                            \
    PARAM(sampleMode, Int, "Where forces act on each body: 0 its centre, 1 its box centre and eight corners.|" \
                           "|0 or 1")                                                                          \
    PARAM(rotationMode, Int, "How bodies turn: 0 keep their orientation, 1 spin under torque, 2 face their "  \
                             "direction of motion.||0, 1 or 2")                                               \
    PARAM(stretchMode, Int, "1 stretches each instance along its first axis by its speed.||0 or 1")          \
    PARAM(billboard, Int, "Non-zero turns every instance to face the camera.")                                \
    PARAM(trailLength, Int, "History slices each trail keeps; 0 draws no trail.|slices|0 to 1024")           \
    PARAM(trailInterval, Float, "Time between two trail slices.|seconds")                                     \
    PARAM(trailColor, Color, "Trail colour next to the instance.")                                            \
    PARAM(trailFarColor, Color, "Trail colour at its far end.")                                               \
    PARAM(trailScroll, Vector2Float, "Texture coordinates the trail scrolls by per interval.")               \
    PARAM(slotUvOffset, Vector2Float, "Texture-coordinate offset per ring slot, so copies can differ.")
    TARNWICK_OPERATOR(116, Instancer, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Meshes to instance: one MeshToScene is copied per emitted body, several are shattered."},
                    {OperatorFamily::Emitter, 1, "Emitter that spawns the bodies."})

    static constexpr int32_t MAX_TRAIL_LENGTH = 1024;
    // Trail samples come at least this far apart.
    static constexpr float MIN_TRAIL_INTERVAL = 0.001f;
    // The budget the snapshots are charged to, shared with the project's
    // other instancers; none charges nothing.
    void useBudget(MemoryBudget* budget) { snapshots_.useBudget(budget); }

    // In the drawing pass, with the GL vertex calls.
    void draw(ScenePass& pass) override;
    int32_t childCount() override { return 1; }

    // The drawing with vertex calls sent to sink; modelview is the matrix
    // billboards face.
    void drawInstances(const ScenePass& pass, const Matrix4& modelview, ImmediateSink& sink);
    // Steps the bodies under physics up to show time now, seeking through
    // the snapshots when now lies behind the last step or far ahead of it,
    // then places the instances between the last two steps.
    void advance(float start, float now, PhysicsOperator& physics);

    // SceneApplyPhysics sets the time the simulation starts from; the next
    // execute resets to it.
    float startTime = 0;

    bool emissionMode() const { return emission_; }
    int32_t instanceCount() const { return int32_t(records_.size()); }
    const InstanceRecord& record(int32_t slot) const { return records_[size_t(slot)]; }
    const BodyRing& bodies() const { return ring_; }
    const InstanceSnapshots& snapshots() const { return snapshots_; }
    float previousStepTime() const { return previousStepTime_; }
    float currentStepTime() const { return currentStepTime_; }

private:
    void compute() override;
    struct FoundMesh {
        Operator* node;
        Matrix4 matrix;
    };

    void rebuild(const EmitterState& emitter);
    void resetAt(float t0);
    // Back to the start without forgetting the snapshots, which hold for it.
    void standAtStart(float start, PhysicsOperator& physics);
    void restore(size_t index, PhysicsOperator& physics);
    void seek(float start, float now, PhysicsOperator& physics);
    void step(float start, PhysicsOperator& physics);
    // Takes the trail samples due up to the current step, each where its
    // body stood at the sample's time between the last two steps.
    void sampleTrails();
    void placeInstances(float now);
    static void findMeshes(Operator* node, const Matrix4& top, std::vector<FoundMesh>& found);

    std::vector<InstanceRecord> records_;
    std::vector<BodyInstance*> instances_;
    BodyRing ring_{0, false};
    InstanceSnapshots snapshots_;
    // The interval read at the last reset, and the rows drawing places
    // samples in.
    float trailInterval_ = 0;
    std::vector<TrailRow> trailSlices_;
    float previousStepTime_ = 0;
    float currentStepTime_ = 0;
    int32_t stepsSinceStart_ = 0;
    bool emission_ = false;
    bool rebuilt_ = false;
    bool atStart_ = false;

    // What the last rebuild and reset were made from; -1 and empty until
    // the first.
    int32_t sceneVersion_ = -1;
    std::optional<int32_t> builtCapacity_;
    std::optional<float> resetStart_;
    int32_t resetModes_[4] = {-1, -1, -1, -1};
};

}  // namespace tarnwick
