/*
 * Every field here acts only when the state has a sample point, adding to the force or the torque.
 * Swirl and PhysicsTube share addOrbitForce, which reads the first sample point as an offset from
 * the axis. It adds a radial pull toward the circle, a tangential push and a damping along the
 * radial direction.
 */
#include "physics/ForceFields.h"

#include "base/MathUtil.h"

#include <cmath>

namespace tarnwick {

namespace {

// The orbit force at the sample point p, whose distance from the axis is the
// length of p. tangentOf maps the radial direction to the tangent.
template <typename Tangent>
void addOrbitForce(BodyState& state, Vec3 p, const OrbitSettings& orbit, Tangent tangentOf) {
    float d = length(p);
    // Skips points on the axis, where there is no radial direction.
    if (nearlyEqual(p, ZERO) || d <= EPSILON) return;
    float diff = orbit.radius - d;
    float distance = std::fabs(diff);
    // On the circle the direction to it is undefined, and the falloff terms
    // would divide by nearly zero.
    if (distance <= EPSILON) return;
    Vec3 r = p * (1.0f / d);
    Vec3 t = tangentOf(r);
    // s is +1 inside the circle and -1 outside, so the radial term points toward the circle from
    // either side. For example, radius 2 and d = 1 give diff = 1 and s = 1, so the pull is
    // radialStrength outward along r.
    float s = diff / distance;
    state.force = state.force + r * (orbit.radialStrength * s * std::pow(distance, -orbit.radialFalloff));
    state.force = state.force + t * (s * orbit.tangentialStrength * std::pow(distance, -orbit.tangentialFalloff));
    // Damping opposes only the part of the velocity along r.
    state.force = state.force + r * (-orbit.damping * dot(state.velocity, r));
}

}  // namespace

void ConstantForce::compute() {
    cachedForce_ = forceVector.getValue();
}

void ConstantForce::applyForces(BodyState& state) {
    if (state.samplePoints.empty()) return;
    state.force = state.force + cachedForce_;
}

void DragField::compute() {
    cachedLinearDrag_ = linearDrag.getValue();
    cachedAngularDrag_ = angularDrag.getValue();
}

void DragField::applyForces(BodyState& state) {
    if (state.samplePoints.empty()) return;
    state.force = state.force + state.velocity * -cachedLinearDrag_;
    state.torque = state.torque + state.angularVelocity * -cachedAngularDrag_;
}

void Swirl::compute() {
    cached_ = {radius.getValue(),        radialStrength.getValue(), tangentialStrength.getValue(),
               radialFalloff.getValue(), tangentialFalloff.getValue(), damping.getValue()};
}

void Swirl::applyForces(BodyState& state) {
    if (state.samplePoints.empty()) return;
    addOrbitForce(state, state.samplePoints[0], cached_,
                  [](Vec3 r) { return normalize(cross(r, Vec3{0, 1, 0})); });
}

void PhysicsTube::compute() {
    cached_ = {radius.getValue(),        radialStrength.getValue(), tangentialStrength.getValue(),
               radialFalloff.getValue(), tangentialFalloff.getValue(), damping.getValue()};
    cachedRadialGain_ = radialGain.getValue();
    cachedTangentialGain_ = tangentialGain.getValue();
}

void PhysicsTube::applyForces(BodyState& state) {
    if (state.samplePoints.empty()) return;
    // A reference, so zeroing x changes the state that later fields see; along is read first. For
    // example, p = (3, 1, 0) gives along = 3, p becomes (0, 1, 0), and each strength gains three
    // times its gain.
    Vec3& p = state.samplePoints[0];
    float along = std::fabs(p.x);
    p.x = 0;
    OrbitSettings orbit = cached_;
    orbit.radialStrength += cachedRadialGain_ * along;
    orbit.tangentialStrength += cachedTangentialGain_ * along;
    // r lies in the plane x = 0, so its cross with the x axis is already of unit length.
    addOrbitForce(state, p, orbit, [](Vec3 r) { return cross(r, Vec3{1, 0, 0}); });
}

}  // namespace tarnwick
