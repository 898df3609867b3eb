/*
 * Clears a body's per-step view, and gives PhysicsOperator its default hooks: resetSimulation,
 * beginStep and resumeSimulation pass the call to each input that inputAs gives as a field, in
 * input order, so a whole tree of combined fields receives it.
 */
#include "physics/PhysicsOperator.h"

namespace tarnwick {

void BodyState::reset() {
    body = nullptr;
    samplePoints.clear();
    pointForces.clear();
    pointImpulses.clear();
    velocity = angularVelocity = force = torque = Vec3{0, 0, 0};
}

void PhysicsOperator::resetSimulation() {
    for (int32_t i = 0; i < inputs.size(); ++i) {
        // An input for which inputAs gives null is skipped, not an error.
        if (auto* field = inputAs<PhysicsOperator>(i)) field->resetSimulation();
    }
}

void PhysicsOperator::beginStep() {
    for (int32_t i = 0; i < inputs.size(); ++i) {
        if (auto* field = inputAs<PhysicsOperator>(i)) field->beginStep();
    }
}

void PhysicsOperator::resumeSimulation(std::span<const SteppedBody> stepped) {
    for (int32_t i = 0; i < inputs.size(); ++i) {
        if (auto* field = inputAs<PhysicsOperator>(i)) field->resumeSimulation(stepped);
    }
}

void PhysicsOperator::applyForces(BodyState&) {}


}  // namespace tarnwick
