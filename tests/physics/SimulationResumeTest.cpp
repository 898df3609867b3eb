#include "physics/BodyRing.h"
#include "physics/BodySnapshot.h"
#include "physics/BoidSwarm.h"
#include "physics/ForceFields.h"
#include "physics/PhysicsCombiners.h"

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarnwick {
namespace {

// Tumbling bodies in a cloud a few units wide, all alive, all moving.
BodyRing cloudOfBodies(int32_t count) {
    BodyRing ring(count, false);
    for (int32_t i = 0; i < count; ++i) {
        test::PlacedInstance instance;
        instance.transform = fromTRS({float(i % 4), float(i % 3) * 0.7f, float(i % 5) * 0.4f}, {0.1f * float(i), 0, 0},
                                     {1, 1, 1});
        RigidBody& body = ring.current[size_t(i)];
        body.setRotationMode(1);
        body.fromInstance(instance);
        body.velocity = {1, float(i % 2), 0.5f};
    }
    ring.reset(0);
    return ring;
}

void runSteps(BodyRing& ring, PhysicsOperator& field, float& time, int steps) {
    for (int i = 0; i < steps; ++i) {
        time += simulationStep;
        ring.simulateStep(time, 0, field, nullptr, {});
    }
}

bool sameBodies(const BodyRing& a, const BodyRing& b) {
    for (size_t i = 0; i < a.current.size(); ++i) {
        const RigidBody& x = a.current[i];
        const RigidBody& y = b.current[i];
        if (std::memcmp(x.worldTransform.m, y.worldTransform.m, sizeof x.worldTransform.m) != 0) return false;
        if (std::memcmp(&x.velocity, &y.velocity, sizeof x.velocity) != 0) return false;
    }
    return true;
}

// Plays 40 steps straight, and again with a jump: 20 steps, a snapshot
// kept, 10 steps on, back to the snapshot, and the last 20 steps again.
// Without resuming the fields, they only forget what they carried.
struct ResumeRuns {
    ResumeRuns(PhysicsOperator& field, bool resumeFieldsToo)
        : continuous(cloudOfBodies(12)), resumed(cloudOfBodies(12)) {
        float time = 0;
        field.resetSimulation();
        runSteps(continuous, field, time, 40);
        time = 0;
        field.resetSimulation();
        runSteps(resumed, field, time, 20);
        BodySnapshot saved = takeSnapshot(resumed, time, true);
        runSteps(resumed, field, time, 10);
        restoreSnapshot(saved, resumed);
        time = saved.time;
        if (resumeFieldsToo) {
            resumeFields(saved, resumed, field);
        } else {
            field.resetSimulation();
        }
        runSteps(resumed, field, time, 20);
    }

    BodyRing continuous;
    BodyRing resumed;
};

TEST(SimulationResume, FieldsWithoutMemoryResumeExactly) {
    ConstantForce gravity;
    gravity.forceVector.setValue({0, -9.81f, 0});
    DragField drag;
    drag.linearDrag.setValue(0.5f);
    drag.angularDrag.setValue(0.5f);
    Swirl swirl;
    swirl.radius.setValue(2);
    swirl.radialStrength.setValue(1);
    swirl.tangentialStrength.setValue(3);
    PhysicsAdd field;
    field.appendInput(&gravity);
    field.appendInput(&drag);
    field.appendInput(&swirl);
    ResumeRuns runs(field, true);
    EXPECT_TRUE(sameBodies(runs.continuous, runs.resumed));
}

// The swarm steers by the bodies of the step before: the snapshot carries
// where they started, so a resumed swarm moves as an unbroken one, while one
// that only forgets steers its first step by no neighbours at all.
TEST(SimulationResume, ASwarmResumesWithItsNeighbours) {
    BoidSwarm swarm;
    swarm.forwardAcceleration.setValue(0.5f);
    swarm.neighbourRadius.setValue(2);
    swarm.preferredDistance.setValue(1);
    swarm.separation.setValue(2);
    swarm.cohesion.setValue(1);
    swarm.alignment.setValue(0.5f);
    ResumeRuns resumed(swarm, true);
    EXPECT_TRUE(sameBodies(resumed.continuous, resumed.resumed));
    ResumeRuns forgotten(swarm, false);
    EXPECT_FALSE(sameBodies(forgotten.continuous, forgotten.resumed));
}

}  // namespace
}  // namespace tarnwick
