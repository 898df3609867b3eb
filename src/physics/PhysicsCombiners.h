// Fields built from other fields: PhysicsAdd sums its inputs, PhysicsTransform
// places its input field in space.
#pragma once

#include "base/Matrix4.h"
#include "core/VectorParameters.h"
#include "physics/PhysicsOperator.h"

namespace tarnwick {

// Applies every input field to the same state, in input order, so a field
// sees what the fields before it changed (PhysicsTube's projected point).
class PhysicsAdd final : public PhysicsOperator {
public:
    TARNWICK_OPERATOR(75, PhysicsAdd)
    TARNWICK_INPUTS({OperatorFamily::Physics, MANY_INPUTS, "Fields applied in order to the same body."})

    void applyForces(BodyState& state) override;

private:
    void compute() override;
};

// Hands its single input the body as seen in the frame of translation,
// rotation (radians about X, Y, Z) and scale, and brings the result back.
// Points are mapped back by the rigid inverse, which is exact only for a
// scale of (1, 1, 1).
class PhysicsTransform final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                              \
    PARAM(translation, Vector3Float, "Move of the field.|units")                 \
    PARAM(rotation, Vector3Float, "Turn of the field about x, y and z.|radians") \
    PARAM(scale, Vector3Float, "Scale of the field per axis; exact only at (1, 1, 1).")
    TARNWICK_OPERATOR(77, PhysicsTransform, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Physics, 1, "Field to place."})
#undef TARNWICK_FIELDS

    void applyForces(BodyState& state) override;

private:
    void compute() override;
    Matrix4 placement_ = Matrix4::identity();
    // The 3 x 3 block of placement_, for directions.
    Matrix4 turn_ = Matrix4::identity();
    Matrix4 inverse_ = Matrix4::identity();
};

}  // namespace tarnwick
