/*
 * Tests the force fields and their combinators by building a BodyState by hand, running
 * applyForces on it and checking the force, torque or impulses it ends with. Each field in the
 * table is executed once, and then only called through a lambda on a fresh state copy per case.
 * PhysicsAdd passes one state through its inputs in order, so a field can change what later inputs
 * see, such as the sample point. PhysicsTransform maps the state into its input's frame and maps
 * velocity and impulses back. The last test covers executeAt and the global forcedTime and
 * forceEvaluation it sets and then restores.
 */
#include "physics/ForceFields.h"
#include "physics/PhysicsCombiners.h"

#include "PhysicsTestSupport.h"
#include "base/MathUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarnwick {
namespace {

using test::expectNear;
using test::PushField;

// The state of a body sampled at p (no sample at all when p is empty).
BodyState sampledAt(std::vector<Vec3> points, Vec3 velocity = {0, 0, 0}, Vec3 angularVelocity = {0, 0, 0}) {
    // An empty points list leaves samplePoints empty, and the cases expect such a state to get no
    // force at all, even from a constant force or drag.
    BodyState state;
    for (Vec3 p : points) state.samplePoints.append(p);
    state.velocity = velocity;
    state.angularVelocity = angularVelocity;
    return state;
}

void setOrbit(Swirl& swirl, float radius, float radialStrength, float tangentialStrength, float radialFalloff,
              float damping) {
    swirl.radius.setValue(radius);
    swirl.radialStrength.setValue(radialStrength);
    swirl.tangentialStrength.setValue(tangentialStrength);
    swirl.radialFalloff.setValue(radialFalloff);
    swirl.damping.setValue(damping);
}

struct FieldCase {
    const char* name;
    std::function<void(BodyState&)> apply;
    BodyState state;
    Vec3 force;
    Vec3 torque;
};

// The cases are taken by value because each apply call changes its case's own state in place.
void expectFieldCases(std::vector<FieldCase> cases) {
    for (FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply(c.state);
        expectNear(c.state.force, c.force, 1e-4f, "force");
        expectNear(c.state.torque, c.torque, 1e-4f, "torque");
    }
}

// Worked values in the table: drag 2 on velocity (1, 0, 0) gives (-2, 0, 0), and drag 3 on angular
// velocity (0, 1, 0) gives torque (0, -3, 0). The radial swirl pushes with a fixed strength of 1
// towards radius 1 from either side (at 2 and at 0.5). With falloff 1, the push at 3 is halved to
// 0.5.
TEST(ForceFields, EachFieldPushesAHandComputedBody) {
    ConstantForce gravity;
    gravity.forceVector.setValue({0, -9.81f, 0});
    DragField drag;
    drag.linearDrag.setValue(2);
    drag.angularDrag.setValue(3);
    Swirl radial, tangential, falling, damped;
    setOrbit(radial, 1, 1, 0, 0, 0);
    setOrbit(tangential, 1, 0, 1, 0, 0);
    setOrbit(falling, 1, 1, 0, 1, 0);
    setOrbit(damped, 1, 0, 0, 0, 2);
    PhysicsTube tube, gained;
    for (PhysicsTube* t : {&tube, &gained}) {
        t->radius.setValue(1);
        t->radialStrength.setValue(1);
        t->tangentialStrength.setValue(1);
    }
    gained.radialGain.setValue(0.5f);
    gained.tangentialGain.setValue(0.25f);
    for (Operator* field : std::initializer_list<Operator*>{&gravity, &drag, &radial, &tangential, &falling, &damped,
                                                            &tube, &gained}) {
        field->execute();
    }
    // The returned lambda holds a reference to the field, which must outlive the case list.
    auto by = [](PhysicsOperator& field) { return [&field](BodyState& state) { field.applyForces(state); }; };
    // Damping 2 on velocity (3, 1, 0) at (2, 0, 0) gives only -6 along x, so the component along
    // the Y axis is not damped. For the gained tube at x = 4, the radial strength is 1 + 0.5 x 4 =
    // 3 and the tangential strength is 1 + 0.25 x 4 = 2.
    expectFieldCases({
        {"constant force", by(gravity), sampledAt({{3, 4, 5}}), {0, -9.81f, 0}, {0, 0, 0}},
        {"constant force, nothing sampled", by(gravity), sampledAt({}), {0, 0, 0}, {0, 0, 0}},
        {"drag", by(drag), sampledAt({{0, 0, 0}}, {1, 0, 0}, {0, 1, 0}), {-2, 0, 0}, {0, -3, 0}},
        {"drag, nothing sampled", by(drag), sampledAt({}, {1, 0, 0}, {0, 1, 0}), {0, 0, 0}, {0, 0, 0}},
        {"swirl pulls towards its radius", by(radial), sampledAt({{2, 0, 0}}), {-1, 0, 0}, {0, 0, 0}},
        {"swirl pushes inside out", by(radial), sampledAt({{0.5f, 0, 0}}), {1, 0, 0}, {0, 0, 0}},
        {"swirl turns around Y", by(tangential), sampledAt({{2, 0, 0}}), {0, 0, -1}, {0, 0, 0}},
        {"swirl on its radius", by(radial), sampledAt({{1.0005f, 0, 0}}), {0, 0, 0}, {0, 0, 0}},
        {"swirl at its centre", by(radial), sampledAt({{0, 0, 0}}), {0, 0, 0}, {0, 0, 0}},
        // On the axis there is no tangent: only the radial pull remains.
        {"swirl on its axis", by(radial), sampledAt({{0, 3, 0}}), {0, -1, 0}, {0, 0, 0}},
        {"swirl on its axis, tangential", by(tangential), sampledAt({{0, 3, 0}}), {0, 0, 0}, {0, 0, 0}},
        {"swirl falloff", by(falling), sampledAt({{3, 0, 0}}), {-0.5f, 0, 0}, {0, 0, 0}},
        {"swirl damping", by(damped), sampledAt({{2, 0, 0}}, {3, 1, 0}), {-6, 0, 0}, {0, 0, 0}},
        {"tube", by(tube), sampledAt({{5, 2, 0}}), {0, -1, 1}, {0, 0, 0}},
        {"tube grows along its axis", by(gained), sampledAt({{4, 2, 0}}), {0, -3, 2}, {0, 0, 0}},
    });
}

// The tube is not executed here. The probe after it sees (5, 2, 0) with x dropped to 0, which
// means the tube's axis is X and the tube rewrites the shared sample point.
TEST(ForceFields, TheTubeProjectsTheSamplePointForLaterFields) {
    PhysicsTube tube;
    PushField probe;
    PhysicsAdd both;
    both.appendInput(&tube);
    both.appendInput(&probe);
    BodyState state = sampledAt({{5, 2, 0}});
    both.applyForces(state);
    ASSERT_EQ(probe.seen.size(), 1u);
    expectNear(probe.seen[0], {0, 2, 0}, 0, "point seen after the tube");
}

// The translated swirl sees the point at 7 - 5 = 2, so it pushes by -1. The quarter turn about Z
// maps the force (1, 0, 0) to (0, 1, 0).
TEST(FieldCombinators, AddAndTransformCombineTheirInputs) {
    ConstantForce right, up;
    right.forceVector.setValue({1, 0, 0});
    up.forceVector.setValue({0, 2, 0});
    PhysicsAdd sum, empty;
    sum.appendInput(&right);
    sum.appendInput(&up);
    Swirl swirl;
    setOrbit(swirl, 1, 1, 0, 0, 0);
    PhysicsTransform moved, turned;
    moved.appendInput(&swirl);
    moved.translation.setValue({5, 0, 0});
    moved.scale.setValue({1, 1, 1});
    turned.appendInput(&right);
    turned.rotation.setValue({0, 0, PI / 2});
    turned.scale.setValue({1, 1, 1});
    // Executing the combinators executes their inputs.
    for (Operator* field : std::initializer_list<Operator*>{&sum, &empty, &moved, &turned}) field->execute();
    auto by = [](PhysicsOperator& field) { return [&field](BodyState& state) { field.applyForces(state); }; };
    expectFieldCases({
        {"sum", by(sum), sampledAt({{0, 0, 0}}), {1, 2, 0}, {0, 0, 0}},
        {"sum of nothing", by(empty), sampledAt({{0, 0, 0}}), {0, 0, 0}, {0, 0, 0}},
        // The swirl sees the body at (2, 0, 0) in its own frame.
        {"moved swirl", by(moved), sampledAt({{7, 0, 0}}), {-1, 0, 0}, {0, 0, 0}},
        {"turned force", by(turned), sampledAt({{0, 0, 0}}), {0, 1, 0}, {0, 0, 0}},
    });
}

// The impulse is (1, 0, 0) at (0, 1, 0) in the field's frame. The quarter turn about Z makes it
// (0, 1, 0) acting at (-1, 0, 0), and the translation moves the point to (-1, 0, 5).
TEST(FieldCombinators, ATransformMapsPointImpulsesBackToTheWorld) {
    PushField kick;
    kick.impulses = {{{1, 0, 0}, {0, 1, 0}}};
    PhysicsTransform turned;
    turned.appendInput(&kick);
    turned.translation.setValue({0, 0, 5});
    turned.rotation.setValue({0, 0, PI / 2});
    turned.scale.setValue({1, 1, 1});
    turned.execute();
    BodyState state = sampledAt({{0, 0, 5}}, {0, 3, 0});
    turned.applyForces(state);
    expectNear(kick.seen[0], {0, 0, 0}, 1e-4f, "point in the field's frame");
    expectNear(state.velocity, {0, 3, 0}, 1e-3f, "velocity turned there and back");
    ASSERT_EQ(state.pointImpulses.size(), 1);
    expectNear(state.pointImpulses[0].vector, {0, 1, 0}, 1e-3f, "impulse");
    expectNear(state.pointImpulses[0].point, {-1, 0, 5}, 1e-3f, "impulse point");
}

// Reset and begin-step are passed down every input edge, not once per distinct operator, so the
// shared leaf is called once through each branch.
TEST(FieldCombinators, ResetAndBeginStepReachEveryLeafOncePerPath) {
    // A diamond: both branches hold the same leaf.
    PushField leaf;
    PhysicsAdd left, right, root;
    left.appendInput(&leaf);
    right.appendInput(&leaf);
    root.appendInput(&left);
    root.appendInput(&right);
    root.resetSimulation();
    root.beginStep();
    EXPECT_EQ(leaf.resets, 2);
    EXPECT_EQ(leaf.begins, 2);
}

// Remembers the forced time and flag it was executed with.
class TimeProbe final : public Operator {
public:
    int32_t typeId() const override { return -1; }
    // Always asking for execution lets the probe record each executeAt call.
    bool needsExecution() override { return true; }
    void compute() override {
        seenTimes.push_back(forcedTime);
        seenForced.push_back(forceEvaluation);
        if (inner) executeAt(*inner, 9);
    }
    Operator* inner = nullptr;
    std::vector<float> seenTimes;
    std::vector<bool> seenForced;
};

// Nested calls each see their own time, 4 and then 9. Afterwards the globals are back to false and
// 0, the values they held before the outer call.
TEST(FieldCombinators, ExecutingAtAStepTimeRestoresTheTimeBeforeIt) {
    TimeProbe outer, inner;
    outer.inner = &inner;
    executeAt(outer, 4);
    EXPECT_EQ(outer.seenTimes, std::vector<float>{4});
    EXPECT_EQ(inner.seenTimes, std::vector<float>{9});
    EXPECT_EQ(inner.seenForced, std::vector<bool>{true});
    EXPECT_FALSE(forceEvaluation);
    EXPECT_EQ(forcedTime, 0);
}

}  // namespace
}  // namespace tarnwick
