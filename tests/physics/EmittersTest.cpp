#include "physics/BodyRing.h"
#include "physics/Emitters.h"

#include "PhysicsTestSupport.h"
#include "base/MathUtil.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarnwick {
namespace {

using test::axis;
using test::expectNear;

// An emitter whose state the test sets by hand.
class FixedEmitter final : public EmitOperator {
public:
    int32_t typeId() const override { return -1; }
    void compute() override {}
};

TEST(Emitters, PointEmitterSpawnsAtTheOriginMovingUp) {
    PointEmitter emitter;
    emitter.lifetime.setValue(2);
    emitter.capacity.setValue(100);
    emitter.rate.setValue(50);
    emitter.speed.setValue(3);
    emitter.execute();
    EXPECT_EQ(emitter.state.rate, 50);
    EXPECT_EQ(emitter.state.lifetime, 2);
    EXPECT_EQ(emitter.state.capacity, 100);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(emitter.state.transform.m[i], IDENTITY.m[i]);
    expectNear(emitter.state.velocity, {0, 3, 0}, 0, "velocity");
}

TEST(Emitters, EmitTransformPlacesItsInputAfterTheInputsOwnPlacement) {
    FixedEmitter source;
    source.state = {5, 7, 9, test::translation({1, 2, 3}), {0, 1, 0}};
    EmitTransform transform;
    transform.appendInput(&source);
    transform.translation.setValue({10, 0, 0});
    transform.rotation.setValue({0, 0, PI / 2});
    transform.scale.setValue({2, 2, 2});
    transform.execute();
    expectNear(axis(transform.state.transform, 3), {6, 2, 6}, 1e-3f, "translation");
    expectNear(transform.state.velocity, {-2, 0, 0}, 1e-3f, "velocity");
    EXPECT_EQ(transform.state.rate, 5);
    EXPECT_EQ(transform.state.lifetime, 7);
    EXPECT_EQ(transform.state.capacity, 9);
}

TEST(Emitters, WithoutExactlyOneInputTheStateIsKept) {
    EmitTransform transform;
    transform.translation.setValue({10, 0, 0});
    transform.execute();
    EmitterState defaults;
    EXPECT_EQ(transform.state.rate, defaults.rate);
    EXPECT_EQ(transform.state.capacity, defaults.capacity);
    expectNear(axis(transform.state.transform, 3), {0, 0, 0}, 0, "translation");
}

// The base emitter's own behaviour: it relays its single input.
class RelayEmitter final : public EmitOperator {
public:
    int32_t typeId() const override { return -1; }
};

TEST(Emitters, ABaseEmitterCopiesItsInputWithoutExecutingIt) {
    PointEmitter source;
    source.rate.setValue(50);
    RelayEmitter relay;
    relay.appendInput(&source);
    relay.execute();
    EXPECT_EQ(relay.state.rate, EmitterState{}.rate);
    source.execute();
    relay.invalidate();
    relay.execute();
    EXPECT_EQ(relay.state.rate, 50);
}

// An emitter feeding a ring of bodies under no force, stepped as the
// instancing nodes step it.
struct EmissionRun {
    EmissionRun(float rate, float lifetime, int32_t capacity)
        : ring(capacity, true), instances(size_t(ring.size())) {
        emitter.rate.setValue(rate);
        emitter.lifetime.setValue(lifetime);
        emitter.capacity.setValue(capacity);
        for (test::PlacedInstance& instance : instances) pointers.push_back(&instance);
    }

    // Steps until the step time passes now; returns the bodies spawned.
    int advanceTo(float now) {
        int spawned = 0;
        while (now >= stepTime) {
            stepTime += simulationStep;
            spawned += ring.simulateStep(stepTime, 0.0f, field, &emitter, pointers);
        }
        return spawned;
    }

    float oldestBirth() const { return ring.birthTimes[size_t(ring.liveSlot(0))]; }

    PointEmitter emitter;
    test::PushField field;
    BodyRing ring;
    std::vector<test::PlacedInstance> instances;
    std::vector<BodyInstance*> pointers;
    float stepTime = 0;
};

// Every birth lands on or before the step that spawns it, and the share of
// a body due at that step is not carried on; with float step times a spawn
// sometimes waits one step more, so the count sits a little under
// rate x lifetime.
TEST(Emission, RateTimesLifetimeBodiesStayAlive) {
    EmissionRun run(10, 2, 100);
    for (float now : {5.0f, 7.3f, 10.0f}) {
        SCOPED_TRACE(now);
        run.advanceTo(now);
        EXPECT_GE(run.ring.liveCount(), 15);
        EXPECT_LE(run.ring.liveCount(), 21);
    }
}

TEST(Emission, AFullRingOverwritesItsOldestBody) {
    EmissionRun run(10, 2, 5);
    run.advanceTo(3);
    // The free tail slot leaves room for four, the four newest; by lifetime
    // alone the oldest would be two seconds old.
    EXPECT_EQ(run.ring.liveCount(), 4);
    EXPECT_GT(run.oldestBirth(), run.stepTime - 0.7f);
}

TEST(Emission, ARateTooLowForOneBodyPerStepCatchesUpLater) {
    EmissionRun run(3, 100, 1000);
    // 0.15 bodies per step: the steps that spawn none leave the last birth
    // where it was, so the share adds up until a whole body is due.
    EXPECT_EQ(run.advanceTo(0.25f), 0);
    EXPECT_EQ(run.advanceTo(0.3f), 1);
    EXPECT_NEAR(run.oldestBirth(), 0.35f, 1e-4f);
    // One body every seventh step from then on.
    int spawned = run.advanceTo(10);
    EXPECT_GE(spawned, 26);
    EXPECT_LE(spawned, 29);
}

TEST(Emission, BodiesDueTogetherAreSpreadOverTheStep) {
    EmissionRun run(40, 10, 100);
    run.emitter.speed.setValue(4);
    // The first step is due two bodies, born between the remembered defaults
    // (at rest) and the emitter's state.
    ASSERT_EQ(run.advanceTo(0), 2);
    struct Expected {
        const char* name;
        float birth;
        Vec3 velocity;
        Vec3 position;
    };
    const Expected bodies[] = {{"first", 0.025f, {0, 2, 0}, {0, 0.1f, 0}}, {"second", 0.05f, {0, 4, 0}, {0, 0.2f, 0}}};
    for (int slot = 0; slot < 2; ++slot) {
        const Expected& e = bodies[slot];
        SCOPED_TRACE(e.name);
        EXPECT_NEAR(run.ring.birthTimes[size_t(slot)], e.birth, 1e-6f);
        const RigidBody& body = run.ring.current[size_t(slot)];
        expectNear(body.velocity, e.velocity, 1e-6f, "velocity");
        expectNear(body.position, e.position, 1e-6f, "position after one step");
        expectNear(axis(run.ring.previous[size_t(slot)].worldTransform, 3), {0, 0, 0}, 0, "spawn point");
    }
}

TEST(EmissionBounds, CountsFromTheStreamAreBounded) {
    struct Case {
        const char* name;
        int32_t capacity;
        float rate;
        int32_t slots;
        int32_t maximumAlive;
    };
    constexpr float INF = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"no capacity", 0, 10, 0, 0},
        {"negative capacity", -3, 10, 0, 0},
        // The tail slot is always free, so one slot holds nothing alive.
        {"one slot", 1, 10, 1, 0},
        {"beyond the limit", 1 << 20, 10, MAX_RING_SLOTS, 1},
        {"huge rate", 8, 1e30f, 8, 7},
        {"infinite rate", 8, INF, 8, 7},
        {"no rate", 8, std::numeric_limits<float>::quiet_NaN(), 8, 0},
        {"negative rate", 8, -5, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmissionRun run(c.rate, 100, c.capacity);
        EXPECT_EQ(run.ring.size(), c.slots);
        run.advanceTo(0.1f);
        EXPECT_LE(run.ring.liveCount(), c.maximumAlive);
        EXPECT_GE(run.ring.liveCount(), 0);
    }
}

TEST(EmissionBounds, AShatterRingHasEveryBodyAliveFromTheStart) {
    BodyRing ring(3, false);
    EXPECT_EQ(ring.liveCount(), 3);
    BodyRing empty(0, false);
    EXPECT_EQ(empty.liveCount(), 0);
    test::PushField field;
    empty.stepBodies(field);
}

}  // namespace
}  // namespace tarnwick
