// BodyState and PhysicsOperator: the force fields that the instancing nodes
// apply, once per body and step, to their rigid bodies.
#pragma once

#include "base/DynArray.h"
#include "base/Vec.h"
#include "core/Operator.h"

#include <span>

namespace tarnwick {

class RigidBody;

// A vector (force or impulse) acting at a world-space point.
struct PointVector {
    Vec3 vector;
    Vec3 point;
};

// One body's view for one step: what the fields read and what they add.
struct BodyState {
    // Empties the lists, zeroes the vectors and forgets the body.
    void reset();

    RigidBody* body = nullptr;
    // World-space points of the body; fields sample at the first.
    DynArray<Vec3> samplePoints;
    Vec3 velocity = {0, 0, 0};
    Vec3 angularVelocity = {0, 0, 0};
    Vec3 force = {0, 0, 0};
    Vec3 torque = {0, 0, 0};
    DynArray<PointVector> pointForces;
    DynArray<PointVector> pointImpulses;
};

// A body of the step just taken: where it stood when the step began, and
// where its state at the end of the step is kept.
struct SteppedBody {
    Vec3 startPosition;
    const RigidBody* body;
};

// Fields cache their parameters in execute, so applyForces, called for every
// body of a step, reads plain values only.
class PhysicsOperator : public Operator {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Physics;
    // Forgets data carried from step to step; the base forwards to the inputs.
    virtual void resetSimulation();
    // Called once at the start of every step; the base forwards to the inputs.
    virtual void beginStep();
    // After a resetSimulation, picks up a simulation restored to the end of a
    // step, given that step's bodies in the order they were stepped; the base
    // forwards to the inputs.
    virtual void resumeSimulation(std::span<const SteppedBody> stepped);
    // Adds this field's contribution for one body; the base adds nothing.
    virtual void applyForces(BodyState& state);

protected:
    // Scratch for fields that hand a transformed copy of a body on.
    BodyState localState;
};


}  // namespace tarnwick
