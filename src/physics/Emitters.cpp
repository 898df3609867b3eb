/*
 * PointEmitter fills the whole state from its parameters. EmitTransform executes its input when
 * needed and copies that input's state. It then composes its own placement onto the transform and
 * turns the velocity.
 */
#include "physics/Emitters.h"

namespace tarnwick {

void PointEmitter::compute() {
    state.rate = rate.getValue();
    state.lifetime = lifetime.getValue();
    state.capacity = capacity.getValue();
    state.transform = Matrix4::identity();
    state.velocity = {0, speed.getValue(), 0};
}

void EmitTransform::compute() {
    if (inputs.size() != 1) return;
    auto* input = inputAs<EmitOperator>(0);
    if (!input) return;
    if (input->isDirty() || forceEvaluation) input->execute();
    state = input->state;
    Matrix4 placement = fromTRS(translation.getValue(), rotation.getValue(), scale.getValue());
    Matrix4 turn = placement;
    // With the translation zeroed, the velocity is rotated and scaled but not moved.
    turn.m[12] = turn.m[13] = turn.m[14] = 0;
    state.velocity = transformPoint(turn, state.velocity);
    state.transform = multiply(placement, state.transform);
}

}  // namespace tarnwick
