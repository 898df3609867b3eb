// The force fields that act on one body at a time: ConstantForce, DragField,
// Swirl (orbit around the Y axis) and PhysicsTube (orbit around the X axis).
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "physics/PhysicsOperator.h"

namespace tarnwick {

// The same force on every sampled body, every step.
class ConstantForce final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) PARAM(forceVector, Vector3Float, "")
    TARNWICK_OPERATOR(69, ConstantForce, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
    void applyForces(BodyState& state) override;

private:
    Vec3 cachedForce_ = {0, 0, 0};
};

// Forces against the linear velocity and torques against the angular one.
class DragField final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(linearDrag, Float, "")    \
    PARAM(angularDrag, Float, "")
    TARNWICK_OPERATOR(70, DragField, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
    void applyForces(BodyState& state) override;

private:
    float cachedLinearDrag_ = 0;
    float cachedAngularDrag_ = 0;
};

// The settings shared by the two orbiting fields: bodies are pulled towards
// a circle of the given radius around the axis and pushed around it, both
// pulls growing as |distance to the circle|^-falloff.
struct OrbitSettings {
    float radius = 0;
    float radialStrength = 0;
    float tangentialStrength = 0;
    float radialFalloff = 0;
    float tangentialFalloff = 0;
    float damping = 0;
};

// Orbit around the Y axis through the origin. On the axis itself there is
// no tangent, and no tangential force.
class Swirl final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)      \
    PARAM(radius, Float, "")             \
    PARAM(radialStrength, Float, "")     \
    PARAM(tangentialStrength, Float, "") \
    PARAM(radialFalloff, Float, "")      \
    PARAM(tangentialFalloff, Float, "")  \
    PARAM(damping, Float, "")
    TARNWICK_OPERATOR(82, Swirl, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
    void applyForces(BodyState& state) override;

private:
    OrbitSettings cached_;
};

// Orbit around the X axis through the origin, with strengths that grow with
// the distance along the axis. It projects the sample point onto the plane
// x = 0 in the state itself, so fields after it in a PhysicsAdd see the
// projected point.
class PhysicsTube final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)      \
    PARAM(radius, Float, "")             \
    PARAM(radialStrength, Float, "")     \
    PARAM(tangentialStrength, Float, "") \
    PARAM(radialFalloff, Float, "")      \
    PARAM(tangentialFalloff, Float, "")  \
    PARAM(radialGain, Float, "")         \
    PARAM(tangentialGain, Float, "")     \
    PARAM(damping, Float, "")
    TARNWICK_OPERATOR(78, PhysicsTube, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
    void applyForces(BodyState& state) override;

private:
    OrbitSettings cached_;
    float cachedRadialGain_ = 0;
    float cachedTangentialGain_ = 0;
};

}  // namespace tarnwick
