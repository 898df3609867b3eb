// Speed of the instance simulation: one simulated second (20 steps) of
// 2,000 tumbling bodies under gravity, drag and a swirl, and of 500 boids.
#include "physics/BodyRing.h"
#include "physics/BodySnapshot.h"
#include "physics/Emitters.h"
#include "physics/BoidSwarm.h"
#include "physics/ForceFields.h"
#include "physics/PhysicsCombiners.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

// A minimal BodyInstance that holds only a transform, which bodies read from and write back to.
struct Placement final : BodyInstance {
    Matrix4 instanceTransform() const override { return transform; }
    void setInstanceTransform(const Matrix4& m) override { transform = m; }
    // Bounds are given as a minimum corner and a size: a unit cube from -0.5 to 0.5 on each axis.
    void meshBounds(Vec3& minimum, Vec3& size) const override {
        minimum = {-0.5f, -0.5f, -0.5f};
        size = {1, 1, 1};
    }
    Matrix4 transform = Matrix4::identity();
};

// All bodies alive from the start, on a grid 20 wide and 10 deep, moving.
BodyRing bodiesOnAGrid(int32_t count, int32_t rotationMode) {
    BodyRing ring(count, false);
    for (int32_t i = 0; i < count; ++i) {
        Placement placement;
        // x runs over 20 columns, z over 10 rows, and every 200 bodies start a new layer one unit
        // higher; i = 215 gives (5, 1, -5), and 2,000 bodies fill layers 0 to 9.
        placement.transform = fromTRS({float(i % 20) - 10, float(i / 200), float(i / 20 % 10) - 5}, {0, 0, 0},
                                      {1, 1, 1});
        RigidBody& body = ring.current[size_t(i)];
        // Callers pass 1 for the force fields and 2 for the boids.
        body.setRotationMode(rotationMode);
        body.fromInstance(placement);
        // The z speed cycles 0, 1, 2 with the index, so neighbouring bodies drift apart.
        body.velocity = {1, 0.5f, float(i % 3)};
    }
    // The ring is reset at time 0 only after every slot is filled.
    ring.reset(0);
    return ring;
}

void simulateOneSecond(BodyRing& ring, PhysicsOperator& field, float& time) {
    // The ring and the time are never reset between benchmark iterations, so each iteration
    // simulates the next second from where the last one stopped.
    for (int step = 0; step < 20; ++step) {
        time += simulationStep;
        // No emitter and no instance list are passed here, unlike the snapshot benchmark.
        ring.simulateStep(time, 0, field, nullptr, {});
    }
}

void ForceFieldsOneSecond2000Bodies(benchmark::State& state) {
    ConstantForce gravity;
    gravity.forceVector.setValue({0, -9.81f, 0});
    DragField drag;
    drag.linearDrag.setValue(0.5f);
    drag.angularDrag.setValue(0.5f);
    Swirl swirl;
    swirl.radius.setValue(5);
    swirl.radialStrength.setValue(2);
    swirl.tangentialStrength.setValue(4);
    swirl.radialFalloff.setValue(0.5f);
    swirl.damping.setValue(0.1f);
    PhysicsAdd field;
    // The combined field has exactly three inputs, each added into one field.
    for (PhysicsOperator* input : std::initializer_list<PhysicsOperator*>{&gravity, &drag, &swirl}) {
        field.appendInput(input);
    }
    BodyRing ring = bodiesOnAGrid(2000, 1);
    float time = 0;
    for (auto _ : state) {
        simulateOneSecond(ring, field, time);
        benchmark::DoNotOptimize(ring.current.data());
    }
    // The live count is read after the loop, from the state left by the last simulated second.
    state.counters["bodies"] = double(ring.liveCount());
}
BENCHMARK(ForceFieldsOneSecond2000Bodies)->Unit(benchmark::kMillisecond);

void BoidsOneSecond500(benchmark::State& state) {
    BoidSwarm swarm;
    swarm.forwardAcceleration.setValue(0.5f);
    swarm.neighbourRadius.setValue(2);
    swarm.preferredDistance.setValue(1);
    swarm.separation.setValue(2);
    swarm.cohesion.setValue(1);
    swarm.alignment.setValue(0.5f);
    BodyRing ring = bodiesOnAGrid(500, 2);
    // The swarm is reset once, after the bodies exist and before the timed loop.
    swarm.resetSimulation();
    float time = 0;
    for (auto _ : state) {
        simulateOneSecond(ring, swarm, time);
        benchmark::DoNotOptimize(ring.current.data());
    }
    state.counters["bodies"] = double(ring.liveCount());
}
BENCHMARK(BoidsOneSecond500)->Unit(benchmark::kMillisecond);

// The snapshots a show keeps for seeking: a ring of 5,000 slots filled at
// 100 bodies a second (each living a minute), one snapshot per simulated
// second over three minutes. Reports what they take as kept (live bodies,
// moving fields only) and what copies of every slot's whole body would.
void SnapshotsOf5000SlotsOver180Seconds(benchmark::State& state) {
    constexpr int32_t slots = 5000;
    for (auto _ : state) {
        PointEmitter emitter;
        emitter.rate.setValue(100);
        emitter.lifetime.setValue(60);
        emitter.capacity.setValue(slots);
        emitter.speed.setValue(1);
        ConstantForce gravity;
        gravity.forceVector.setValue({0, -9.81f, 0});
        // One Placement per slot; the vector is never resized after the pointers are taken, so
        // every pointer in instances stays valid.
        std::vector<Placement> placements(slots);
        std::vector<BodyInstance*> instances;
        for (Placement& placement : placements) instances.push_back(&placement);
        BodyRing ring(slots, true);
        ring.reset(0);
        std::vector<BodySnapshot> snapshots{takeSnapshot(ring, 0, false)};
        float time = 0;
        // 180 seconds at 20 steps each is 3,600 steps; a snapshot every 20 steps adds 180 to the
        // one at time 0, 181 in all.
        for (int step = 1; step <= 180 * 20; ++step) {
            time += simulationStep;
            ring.simulateStep(time, 0, gravity, &emitter, instances);
            if (step % 20 == 0) snapshots.push_back(takeSnapshot(ring, time, true));
        }
        size_t kept = 0;
        for (const BodySnapshot& snapshot : snapshots) kept += snapshot.bytes();
        // Each snapshot is counted as its own size plus, for each of the 5,000 slots, a RigidBody
        // and a float; with 181 snapshots that is 181 × 5,000 slot copies.
        size_t whole = snapshots.size() * (sizeof(BodySnapshot) + size_t(slots) * (sizeof(RigidBody) + sizeof(float)));
        state.counters["keptMB"] = double(kept) / 1e6;
        state.counters["wholeBodiesMB"] = double(whole) / 1e6;
        state.counters["liveAtEnd"] = double(ring.liveCount());
    }
}
// All setup sits inside the loop, so the single iteration times building the emitter and ring as
// well, and the counters come from that one run.
BENCHMARK(SnapshotsOf5000SlotsOver180Seconds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tarnwick
