// Shared fixtures of the physics tests: an instance to spawn bodies from,
// fields that push or record, and vector comparisons that name the vector.
#pragma once

#include "base/Matrix4.h"
#include "physics/PhysicsOperator.h"
#include "physics/RigidBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarnwick::test {

// A placement and the bounds of the mesh it would draw.
struct PlacedInstance final : BodyInstance {
    Matrix4 instanceTransform() const override { return transform; }
    void setInstanceTransform(const Matrix4& m) override { transform = m; }
    void meshBounds(Vec3& minimum, Vec3& size) const override {
        minimum = boundsMinimum;
        size = boundsSize;
    }

    Matrix4 transform = Matrix4::identity();
    Vec3 boundsMinimum = {0, 0, 0};
    Vec3 boundsSize = {0, 0, 0};
};

// Adds fixed amounts to every state and remembers the sample points and
// the calls it saw.
class PushField final : public PhysicsOperator {
public:
    int32_t typeId() const override { return -1; }
    void resetSimulation() override {
        ++resets;
        PhysicsOperator::resetSimulation();
    }
    void beginStep() override {
        ++begins;
        PhysicsOperator::beginStep();
    }
    void applyForces(BodyState& state) override {
        seen.assign(state.samplePoints.begin(), state.samplePoints.end());
        state.force = state.force + force;
        state.torque = state.torque + torque;
        for (const PointVector& impulse : impulses) state.pointImpulses.append(impulse);
    }

    Vec3 force = {0, 0, 0};
    Vec3 torque = {0, 0, 0};
    std::vector<PointVector> impulses;
    std::vector<Vec3> seen;
    int resets = 0;
    int begins = 0;
};

inline Matrix4 translation(Vec3 t) { return fromTRS(t, {0, 0, 0}, {1, 1, 1}); }

inline Vec3 axis(const Matrix4& m, int j) { return {m.m[4 * j], m.m[4 * j + 1], m.m[4 * j + 2]}; }

inline void expectNear(Vec3 actual, Vec3 expected, float tolerance, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline bool allFinite(const Matrix4& m) {
    for (float element : m.m) {
        if (!std::isfinite(element)) return false;
    }
    return true;
}

}  // namespace tarnwick::test
