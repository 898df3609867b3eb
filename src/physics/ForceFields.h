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
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(forceVector, Vector3Float, "Force added to every body each step.|units per second squared")
    TARNWICK_OPERATOR(69, ConstantForce, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    void applyForces(BodyState& state) override;

private:
    void compute() override;
    Vec3 cachedForce_ = {0, 0, 0};
};

// Forces against the linear velocity and torques against the angular one.
class DragField final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                            \
    PARAM(linearDrag, Float, "Force against the velocity, per unit of speed.") \
    PARAM(angularDrag, Float, "Torque against the angular velocity, per unit of it.")
    TARNWICK_OPERATOR(70, DragField, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    void applyForces(BodyState& state) override;

private:
    void compute() override;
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
#define TARNWICK_FIELDS(PARAM, RAW)                                                                      \
    PARAM(radius, Float, "Radius of the circle around the y axis bodies are pulled to.|units")           \
    PARAM(radialStrength, Float, "Pull toward the circle.")                                              \
    PARAM(tangentialStrength, Float, "Push around the axis.")                                            \
    PARAM(radialFalloff, Float, "Exponent by which the pull falls with the distance to the circle.")     \
    PARAM(tangentialFalloff, Float, "Exponent by which the push falls with the distance to the circle.") \
    PARAM(damping, Float, "Brakes the velocity toward the axis.")
    TARNWICK_OPERATOR(82, Swirl, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    void applyForces(BodyState& state) override;

private:
    void compute() override;
    OrbitSettings cached_;
};

// Orbit around the X axis through the origin, with strengths that grow with
// the distance along the axis. It projects the sample point onto the plane
// x = 0 in the state itself, so fields after it in a PhysicsAdd see the
// projected point.
class PhysicsTube final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                      \
    PARAM(radius, Float, "Radius of the circle around the x axis bodies are pulled to.|units")           \
    PARAM(radialStrength, Float, "Pull toward the circle.")                                              \
    PARAM(tangentialStrength, Float, "Push around the axis.")                                            \
    PARAM(radialFalloff, Float, "Exponent by which the pull falls with the distance to the circle.")     \
    PARAM(tangentialFalloff, Float, "Exponent by which the push falls with the distance to the circle.") \
    PARAM(radialGain, Float, "Pull added per unit of distance along the axis.")                          \
    PARAM(tangentialGain, Float, "Push added per unit of distance along the axis.")                      \
    PARAM(damping, Float, "Brakes the velocity toward the axis.")
    TARNWICK_OPERATOR(78, PhysicsTube, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    void applyForces(BodyState& state) override;

private:
    void compute() override;
    OrbitSettings cached_;
    float cachedRadialGain_ = 0;
    float cachedTangentialGain_ = 0;
};

}  // namespace tarnwick
