/*
 * PhysicsAdd executes its dirty inputs, then lets each physics input add to the same state in
 * input order. PhysicsTransform maps the state into its input field's local frame: points go
 * through the inverse placement and directions through the transpose of the turn. It then carries
 * the results back through the turn and the placement.
 */
#include "physics/PhysicsCombiners.h"

namespace tarnwick {

namespace {

// The stored columns start at 0, 4 and 8, so each output component is the dot product of v with
// one column, which is the transpose times v.
Vec3 transposedTimes(const Matrix4& matrix, Vec3 v) {
    const float* m = matrix.m;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

}  // namespace

void PhysicsAdd::compute() {
    for (Operator* input : inputs) {
        if (input->isDirty() || forceEvaluation) input->execute();
    }
}

void PhysicsAdd::applyForces(BodyState& state) {
    // Order matters: a field such as PhysicsTube rewrites the sample point the later inputs read.
    for (int32_t i = 0; i < inputs.size(); ++i) {
        if (auto* field = inputAs<PhysicsOperator>(i)) field->applyForces(state);
    }
}

void PhysicsTransform::compute() {
    if (inputs.size() != 1) return;
    if (inputs[0]->isDirty() || forceEvaluation) inputs[0]->execute();
    placement_ = fromTRS(translation.getValue(), rotation.getValue(), scale.getValue());
    turn_ = placement_;
    turn_.m[12] = turn_.m[13] = turn_.m[14] = 0;
    inverse_ = placement_;
    invertRigid(inverse_);
}

void PhysicsTransform::applyForces(BodyState& state) {
    auto* field = inputAs<PhysicsOperator>(0);
    if (!field) return;
    // localState is reused on every call, so it is reset before it is filled.
    localState.reset();
    localState.body = state.body;
    for (Vec3 point : state.samplePoints) localState.samplePoints.append(transformPoint(inverse_, point));
    localState.velocity = transposedTimes(turn_, state.velocity);
    localState.angularVelocity = transposedTimes(turn_, state.angularVelocity);
    field->applyForces(localState);
    state.force = state.force + transformPoint(turn_, localState.force);
    state.torque = state.torque + transformPoint(turn_, localState.torque);
    // The velocities are overwritten, not added, so any change the input made to them reaches the
    // caller.
    state.velocity = transformPoint(turn_, localState.velocity);
    state.angularVelocity = transformPoint(turn_, localState.angularVelocity);
    auto appendPlaced = [this](DynArray<PointVector>& to, const DynArray<PointVector>& from) {
        // Vectors are only turned, while their points are fully placed.
        for (const PointVector& v : from) to.append({transformPoint(turn_, v.vector), transformPoint(placement_, v.point)});
    };
    appendPlaced(state.pointForces, localState.pointForces);
    appendPlaced(state.pointImpulses, localState.pointImpulses);
}

}  // namespace tarnwick
