/*
 * Tests how RigidBody moves under the fixed force, torque and impulses of a PushField, and how it
 * sets up inertia and sample points from an instance's placement and mesh bounds. Each case spawns
 * a body with fromInstance after setting its modes, runs step a given number of times, and
 * compares position, velocity and the columns of worldTransform with values worked out by hand.
 */
#include "physics/RigidBody.h"

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnwick {
namespace {

using test::axis;
using test::expectNear;
using test::PlacedInstance;
using test::PushField;

// A unit-box body at the origin, spawned from the identity placement.
RigidBody unitBody(int32_t rotationMode, int32_t stretchMode) {
    // A default PlacedInstance gives the identity placement and zero bounds.
    RigidBody body;
    body.setRotationMode(rotationMode);
    body.setStretchMode(stretchMode);
    PlacedInstance instance;
    body.fromInstance(instance);
    return body;
}

// The step is 0.05, since one step of force -10 turns velocity 0 into -0.5. The unit body's
// inverse moment is 6, so torque 1 gives an angular velocity of 1 x 0.05 x 6 = 0.3 per step. On
// the second step the orientation turns by the earlier 0.3 x 0.05 = 0.015 rad, which gives cos
// 0.99989 and sin 0.015 in the axes. A is 1 over the square root of 2.
TEST(RigidBodyMotion, WorkedStepsMatchHandComputedStates) {
    constexpr float A = 0.70710678f;
    struct Case {
        const char* name;
        int32_t rotationMode;
        int32_t stretchMode;
        Vec3 velocity;
        Vec3 force;
        Vec3 torque;
        int steps;
        Vec3 position;
        Vec3 velocityAfter;
        Vec3 axes[3];
        Vec3 angularVelocity;
    };
    // In the facing mode the first axis is the unit velocity direction (0, 0, 1). With stretch it
    // is scaled by the speed, 2.
    const Case cases[] = {
        {"constant force, one step", 0, 0, {1, 0, 0}, {0, -10, 0}, {0, 0, 0}, 1,
         {0.05f, 0, 0}, {1, -0.5f, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
        // The position moves with the velocity from before the force.
        {"constant force, two steps", 0, 0, {1, 0, 0}, {0, -10, 0}, {0, 0, 0}, 2,
         {0.1f, -0.025f, 0}, {1, -1, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
        // The orientation turns with the previous angular velocity, still zero.
        {"torque, one step", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1,
         {0, 0, 0}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0.3f}},
        {"torque, two steps", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 2,
         {0, 0, 0}, {0, 0, 0}, {{0.99989f, 0.015f, 0}, {-0.015f, 0.99989f, 0}, {0, 0, 1}}, {0, 0, 0.6f}},
        {"facing the velocity", 2, 0, {0, 0, 2}, {0, 0, 0}, {0, 0, 0}, 1,
         {0, 0, 0.1f}, {0, 0, 2}, {{0, 0, 1}, {-A, A, 0}, {-A, -A, 0}}, {0, 0, 0}},
        {"facing the velocity, stretched", 2, 1, {0, 0, 2}, {0, 0, 0}, {0, 0, 0}, 1,
         {0, 0, 0.1f}, {0, 0, 2}, {{0, 0, 2}, {-A, A, 0}, {-A, -A, 0}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody body = unitBody(c.rotationMode, c.stretchMode);
        body.velocity = c.velocity;
        PushField field;
        field.force = c.force;
        field.torque = c.torque;
        for (int i = 0; i < c.steps; ++i) body.step(simulationStep, field);
        expectNear(body.position, c.position, 1e-5f, "position");
        expectNear(body.velocity, c.velocityAfter, 1e-5f, "velocity");
        expectNear(body.angularVelocity, c.angularVelocity, 1e-5f, "angular velocity");
        expectNear(axis(body.worldTransform, 0), c.axes[0], 1e-4f, "first axis");
        expectNear(axis(body.worldTransform, 1), c.axes[1], 1e-4f, "second axis");
        expectNear(axis(body.worldTransform, 2), c.axes[2], 1e-4f, "third axis");
        expectNear(axis(body.worldTransform, 3), c.position, 1e-5f, "translation");
    }
}

// The transform is compared bit for bit, so a body with no velocity must not rebuild its rotation
// and scale of 2 from rounded parts.
TEST(RigidBodyMotion, ARestingBodyKeepsItsTransformExactly) {
    RigidBody body;
    PlacedInstance instance;
    instance.transform = fromTRS({1, 2, 3}, {0.3f, 0.2f, 0.1f}, {2, 2, 2});
    body.fromInstance(instance);
    PushField field;
    body.step(simulationStep, field);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(body.worldTransform.m[i], instance.transform.m[i]) << i;
}

// A step time of zero isolates the impulses, since force and torque need time to act. For the
// off-centre case the lever (-1, 0, 0) crossed with (0, 2, 0) gives angular momentum (0, 0, -2).
// An impulse of 0.0005 leaves both velocity and angular momentum at zero.
TEST(RigidBodyMotion, ImpulsesActWithoutATimeStep) {
    struct Case {
        const char* name;
        PointVector impulse;
        Vec3 velocity;
        Vec3 angularMomentum;
    };
    const Case cases[] = {
        {"at the centre of mass", {{0, 2, 0}, {0, 0, 0}}, {0, 2, 0}, {0, 0, 0}},
        // Only the part along the lever changes the velocity; the rest turns.
        {"off centre", {{0, 2, 0}, {-1, 0, 0}}, {0, 0, 0}, {0, 0, -2}},
        {"too small to count", {{0, 0.0005f, 0}, {-1, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody body = unitBody(1, 0);
        PushField field;
        field.impulses = {c.impulse};
        body.step(0.0f, field);
        expectNear(body.velocity, c.velocity, 1e-6f, "velocity");
        expectNear(body.angularMomentum, c.angularMomentum, 1e-6f, "angular momentum");
        expectNear(body.position, {0, 0, 0}, 0, "position");
    }
}

// With sample mode 1 the moments follow the bounds. For size 2: (2² + 2²) / 12 = 2/3. For the rod
// of length 2 along Z: 4 / 12 = 1/3 about X and Y, and 0 about Z. With mode 0 the bounds are
// ignored and the unit box's 1/6 is used. A zero moment gets an inverse of zero, not infinity. The
// first sample is the placement origin (3, 0, 0), taken before the step moves the body.
TEST(RigidBodyShape, BoxInertiaAndSamplePoints) {
    struct Case {
        const char* name;
        int32_t sampleMode;
        Vec3 minimum;
        Vec3 size;
        Vec3 moments;
        Vec3 inverseMoments;
        Vec3 firstSample;
    };
    const Case cases[] = {
        {"unit box without box sampling", 0, {-4, -4, -4}, {8, 8, 8}, {1 / 6.f, 1 / 6.f, 1 / 6.f}, {6, 6, 6},
         {3, 0, 0}},
        {"mesh bounds", 1, {-1, -1, -1}, {2, 2, 2}, {2 / 3.f, 2 / 3.f, 2 / 3.f}, {1.5f, 1.5f, 1.5f}, {3, 0, 0}},
        // A rod has no moment about its own axis: it does not turn about it.
        {"rod", 1, {0, 0, -1}, {0, 0, 2}, {1 / 3.f, 1 / 3.f, 0}, {3, 3, 0}, {3, 0, 0}},
        {"point", 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody body;
        body.setSampleMode(c.sampleMode);
        PlacedInstance instance;
        instance.transform = test::translation({3, 0, 0});
        instance.boundsMinimum = c.minimum;
        instance.boundsSize = c.size;
        body.fromInstance(instance);
        const float* inertia = body.bodyInertia.m;
        const float* inverse = body.bodyInverseInertia.m;
        expectNear({inertia[0], inertia[5], inertia[10]}, c.moments, 1e-6f, "moments");
        expectNear({inverse[0], inverse[5], inverse[10]}, c.inverseMoments, 1e-5f, "inverse moments");
        PushField field;
        body.velocity = {0, 0, 1};
        body.step(simulationStep, field);
        ASSERT_EQ(field.seen.size(), c.sampleMode == 1 ? 9u : 1u);
        expectNear(field.seen[0], c.firstSample, 1e-6f, "first sample point");
    }
}

// Zero bounds with sample mode 1 give zero inertia and zero inverse inertia, so the torque cannot
// turn the body and the first axis stays exactly (1, 0, 0).
TEST(RigidBodyShape, AFlatBoxUnderTorqueStaysFinite) {
    RigidBody body;
    body.setSampleMode(1);
    body.setRotationMode(1);
    PlacedInstance instance;
    body.fromInstance(instance);
    PushField field;
    field.torque = {1, 2, 3};
    for (int i = 0; i < 20; ++i) body.step(simulationStep, field);
    EXPECT_TRUE(test::allFinite(body.worldTransform));
    expectNear(axis(body.worldTransform, 0), {1, 0, 0}, 0, "first axis");
}

TEST(RigidBodyBounds, AStepThatWouldOverflowStopsTheBody) {
    struct Case {
        const char* name;
        Vec3 force;
        int32_t stretchMode;
        Vec3 velocity;
    };
    // The float maximum times the step is finite, but the velocity it builds can overflow within
    // the 40 steps.
    constexpr float HUGE_FORCE = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"overflowing force", {HUGE_FORCE, 0, 0}, 0, {0, 0, 0}},
        {"infinite force", {std::numeric_limits<float>::infinity(), 0, 0}, 0, {0, 0, 0}},
        // Stretch multiplies the axis by the speed again every step.
        {"accumulating stretch", {0, 0, 0}, 1, {1e6f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody body = unitBody(0, c.stretchMode);
        body.velocity = c.velocity;
        PushField field;
        field.force = c.force;
        for (int i = 0; i < 40; ++i) body.step(simulationStep, field);
        EXPECT_TRUE(test::allFinite(body.worldTransform));
        EXPECT_TRUE(std::isfinite(length(body.velocity)));
    }
}

}  // namespace
}  // namespace tarnwick
