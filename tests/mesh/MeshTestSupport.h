// Small fixtures for the mesh tests: vertices and faces from positions, a
// hand-filled input mesh, a spline from a lambda, and near-equality checks.
#pragma once

#include "mesh/MeshOperator.h"
#include "spline/SplineOperator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace tarnwick::test {

// Only position and normal are set; colour and UVs keep the Vertex defaults of opaque black and
// zeros.
inline Vertex vertexAt(Vec3 position, Vec3 normal = {0, 0, 1}) {
    Vertex v;
    v.position = position;
    v.normal = normal;
    return v;
}

// Corners keep the order given, and the flat normal's direction follows that winding.
inline Triangle triangleOf(Vec3 a, Vec3 b, Vec3 c) { return {vertexAt(a), vertexAt(b), vertexAt(c)}; }
inline Quad quadOf(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return {vertexAt(a), vertexAt(b), vertexAt(c), vertexAt(d)}; }

// A spline that answers a fixed function of its parameter.
class FunctionSpline final : public SplineOperator {
public:
    explicit FunctionSpline(std::function<Vec3(float)> function) : function_(std::move(function)) {}
    Vec3 evaluate(float t) override { return function_(t); }
    int32_t typeId() const override { return -100; }

private:
    std::function<Vec3(float)> function_;
};

// Each axis is checked on its own against the tolerance, so the accepted region is a box rather
// than a sphere. Any NaN component fails, because comparisons with NaN are false.
inline ::testing::AssertionResult near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    Vec3 d = actual - expected;
    if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

inline ::testing::AssertionResult near(Vec2 actual, Vec2 expected, float tolerance = 1e-5f) {
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << "), expected ("
                                         << expected.x << ", " << expected.y << ")";
}

// Only the four lists are checked; uvSetCount has no effect on the result.
inline bool isEmpty(const Mesh& mesh) {
    return mesh.points.empty() && mesh.strips.empty() && mesh.triangles.empty() && mesh.quads.empty();
}

}  // namespace tarnwick::test
