// Shared fixtures of the spline tests: a spline defined by a function that
// counts its evaluations, and point comparisons that name the points.
#pragma once

#include "base/Vec.h"
#include "spline/SplineOperator.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace tarnwick::test {

constexpr float HALF_PI = 1.57079633f;

// Records every parameter it is evaluated at, so tests can see what a
// consumer asked for and how often.
class FunctionSpline final : public SplineOperator {
public:
    explicit FunctionSpline(std::function<Vec3(float)> function) : function(std::move(function)) {}
    int32_t typeId() const override { return -1; }
    Vec3 evaluate(float t) override {
        evaluatedAt.push_back(t);
        return function(t);
    }
    int evaluations() const { return int(evaluatedAt.size()); }

    std::function<Vec3(float)> function;
    std::vector<float> evaluatedAt;
};

// A curve whose chords differ from the curve, so interpolation shows.
inline Vec3 parabola(float t) { return {t, t * t, 1.0f}; }

inline void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

}  // namespace tarnwick::test
