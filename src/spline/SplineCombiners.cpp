/*
 * Splines that combine other splines: a sum, a component-wise product, a weighted blend, and a
 * transform. An input that is not a spline reads as the zero point.
 */
#include "spline/SplineCombiners.h"

#include "base/MathUtil.h"
#include "base/Matrix4.h"

namespace tarnwick {

namespace {

Vec3 inputPoint(const Operator& owner, int32_t i, float t) {
    auto* spline = owner.inputAs<SplineOperator>(i);
    return spline ? spline->evaluate(t) : ZERO;
}

Vec3 componentProduct(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace

void MultiInputSpline::compute() {
    // With no inputs the node stays dirty instead of ending clean.
    if (inputs.empty()) return keepDirty();
    for (Operator* input : inputs) input->execute();
}

Vec3 SplineAdd::evaluate(float t) {
    execute();
    Vec3 sum = ZERO;
    for (int32_t i = 0; i < inputs.size(); ++i) sum = sum + inputPoint(*this, i, t);
    return sum;
}

Vec3 SplineMultiply::evaluate(float t) {
    // An empty product answers zero instead of reading input 0.
    if (inputs.empty()) return ZERO;
    execute();
    Vec3 product = inputPoint(*this, 0, t);
    for (int32_t i = 1; i < inputs.size(); ++i) product = componentProduct(product, inputPoint(*this, i, t));
    return product;
}

Vec3 SplineBlend::evaluate(float t) {
    if (inputs.size() != 3) return ZERO;
    Vec3 w = inputPoint(*this, 2, t);
    // When every weight is at or below 0 only A is evaluated; when every weight is at or above 1
    // only B is.
    if (w.x <= 0 && w.y <= 0 && w.z <= 0) return inputPoint(*this, 0, t);
    if (w.x >= 1 && w.y >= 1 && w.z >= 1) return inputPoint(*this, 1, t);
    Vec3 a = inputPoint(*this, 0, t);
    Vec3 b = inputPoint(*this, 1, t);
    // Each component is a + (b − a) · w. For example a.x = 2, b.x = 6 and w.x = 0.25 give 3.
    return {(b.x - a.x) * w.x + a.x, (b.y - a.y) * w.y + a.y, (b.z - a.z) * w.z + a.z};
}

void SplineTransform::compute() {
    if (!inputs.empty()) inputs[0]->execute();
}

Vec3 SplineTransform::evaluate(float t) {
    execute();
    Vec4 move = translation.getValue();
    Vec3 angles = rotation.getValue();
    Vec4 size = scale.getValue();
    Vec3 moved = ZERO;
    if (auto* input = inputAs<SplineOperator>(0)) {
        // The parameter is scaled and then offset. For example size.w = 2, move.w = 1 and t = 3
        // read the input at 7.
        Vec3 p = input->evaluate(size.w * t + move.w);
        moved = Vec3{move.x, move.y, move.z} + componentProduct(p, {size.x, size.y, size.z});
    }
    // The rotation comes last and is applied even without an input, so a missing input gives the
    // rotated zero point.
    return transformPoint(fromEuler(angles.x, angles.y, angles.z), moved);
}

}  // namespace tarnwick
