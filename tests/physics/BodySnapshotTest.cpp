// Tests of the compact snapshots: only the live bodies and the fields a step
// changes are kept, and restoring them gives the bodies back as they were.
#include "physics/BodySnapshot.h"

#include "physics/Emitters.h"

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tarnwick {
namespace {

// A ring of 8 slots spawning one tumbling box per step, each living 0.2 s,
// so that its live range has wrapped round the end of the ring.
struct TumblingFountain {
    TumblingFountain() {
        emitter.rate.setValue(20);
        emitter.lifetime.setValue(0.2f);
        emitter.capacity.setValue(8);
        emitter.speed.setValue(2);
        field.force = {1, -3, 0};
        field.impulses = {{{0, 0.2f, 0}, {0.3f, 0, 0.1f}}};
        for (test::PlacedInstance& instance : placements) {
            instance.boundsMinimum = {-0.5f, -0.25f, -0.1f};
            instance.boundsSize = {1, 0.5f, 0.2f};
            instances.push_back(&instance);
        }
        for (size_t i = 0; i < 8; ++i) {
            ring.current[i].setSampleMode(1);
            ring.current[i].setRotationMode(1);
            ring.current[i].setupShape(placements[i]);
        }
        ring.reset(0);
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            time += simulationStep;
            ring.simulateStep(time, 0, field, &emitter, instances);
        }
    }

    PointEmitter emitter;
    test::PushField field;
    test::PlacedInstance placements[8];
    std::vector<BodyInstance*> instances;
    BodyRing ring{8, true};
    float time = 0;
};

// Every field but the world inertia matrices, which a step writes before
// it reads them.
bool sameAsAStepSeesIt(RigidBody a, RigidBody b) {
    a.worldInertia = b.worldInertia = a.worldInverseInertia = b.worldInverseInertia = Matrix4::identity();
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(BodySnapshot, RestoresTheLiveBodiesSoTheyMoveOnAsBefore) {
    TumblingFountain fountain;
    fountain.run(11);
    ASSERT_GT(fountain.ring.head, fountain.ring.tail) << "the live range should wrap";
    const BodyRing saved = fountain.ring;
    const float savedTime = fountain.time;
    BodySnapshot snapshot = takeSnapshot(fountain.ring, savedTime, true);
    EXPECT_EQ(snapshot.bodies.size(), size_t(saved.liveCount()));
    EXPECT_LT(snapshot.bytes(), size_t(saved.liveCount()) * sizeof(RigidBody) / 2);

    fountain.run(9);
    restoreSnapshot(snapshot, fountain.ring);
    const BodyRing& restored = fountain.ring;
    EXPECT_EQ(restored.head, saved.head);
    EXPECT_EQ(restored.tail, saved.tail);
    EXPECT_EQ(std::memcmp(&restored.remembered, &saved.remembered, sizeof saved.remembered), 0);
    for (int32_t j = 0; j < saved.liveCount(); ++j) {
        auto slot = size_t(saved.liveSlot(j));
        EXPECT_TRUE(sameAsAStepSeesIt(restored.current[slot], saved.current[slot])) << "slot " << slot;
        EXPECT_TRUE(sameAsAStepSeesIt(restored.previous[slot], saved.current[slot])) << "slot " << slot;
        EXPECT_EQ(restored.birthTimes[slot], saved.birthTimes[slot]) << "slot " << slot;
    }

    // Both go on for a second, spawning and retiring, to the same bodies.
    TumblingFountain continued;
    continued.ring = saved;
    continued.time = fountain.time = savedTime;
    continued.run(20);
    fountain.run(20);
    ASSERT_EQ(fountain.ring.liveCount(), continued.ring.liveCount());
    for (int32_t j = 0; j < continued.ring.liveCount(); ++j) {
        auto slot = size_t(continued.ring.liveSlot(j));
        EXPECT_TRUE(sameAsAStepSeesIt(fountain.ring.current[slot], continued.ring.current[slot])) << "slot " << slot;
    }
}

}  // namespace
}  // namespace tarnwick
