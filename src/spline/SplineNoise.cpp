#include "spline/SplineNoise.h"

#include "base/HashNoise.h"
#include "base/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// The shared integer hash folded to [-1, 1].
float signedNoise(int32_t v) {
    double u = 1.0 - double(hashNoise(v)) / 1073741824.0;
    return float(std::fabs(u) * 2.0 - 1.0);
}

// One term of the Cox-de Boor step; an empty knot span (0/0) adds nothing.
float weighted(float basis, float numerator, float span) { return span == 0.0f ? 0.0f : basis * numerator / span; }

}  // namespace

void SplineNoise::compute() {
    controlPoints_.clear();
    Vec3 along = normalize(direction.getValue());
    Vec3 reach = amplitude.getValue();
    uint32_t base = uint32_t(seed.getValue());
    float step = spacing.getValue();
    int32_t n = std::clamp(count.getValue(), 0, MAX_CONTROL_POINTS);
    for (int32_t i = 0; i < n; ++i) {
        // Wrapping 32-bit arithmetic. The z input of point i is the x input
        // of point i + 1, so neighbouring points share one noise value.
        uint32_t f = base + 20000u * uint32_t(i);
        Vec3 noise = {reach.x * signedNoise(int32_t(137u * f)), reach.y * signedNoise(int32_t(137u * (f + 10000u))),
                      reach.z * signedNoise(int32_t(137u * (f + 20000u)))};
        controlPoints_.append(noise + along * step * float(i));
    }
    usedOrder_ = std::clamp(order.getValue(), 0, MAX_ORDER);
    float offset = knotOffset.getValue();
    knots_.resize(size_t(n + 2 * usedOrder_));
    for (size_t j = 0; j < knots_.size(); ++j) knots_[j] = float(j) + offset;
    basis_.assign(size_t(usedOrder_), 0.0f);
}

// The Cox-de Boor recursion evaluated bottom-up: of the degree-0 functions
// only the one of the knot span holding t is 1, so at degree r only the r + 1
// functions ending at that span can be non-zero. Each is computed with the
// recursion's own expression, so the sum equals the recursive one, without
// its depth or its exponential cost.
Vec3 SplineNoise::evaluate(float t) {
    execute();
    const int32_t k = usedOrder_;
    const int32_t n = controlPoints_.size();
    if (k < 1 || n == 0) return ZERO;

    // The degree-0 functions the recursion reaches use knots 0 .. n + k - 1.
    const float* knot = knots_.data();
    const int32_t lastKnot = n + k - 1;
    int32_t span = int32_t(std::upper_bound(knot, knot + lastKnot + 1, t) - knot) - 1;
    // The explicit test also rejects a t or knots that are NaN.
    if (span < 0 || span >= lastKnot || !(knot[span] <= t && t < knot[span + 1])) return ZERO;

    // basis_[j] holds function first + j of the current degree.
    const int32_t first = span - (k - 1);
    std::fill(basis_.begin(), basis_.end(), 0.0f);
    basis_[size_t(k - 1)] = 1.0f;
    for (int32_t r = 1; r < k; ++r) {
        // Ascending, so function i + 1 of the previous degree is still there.
        for (int32_t i = std::max(span - r, 0); i <= span; ++i) {
            float& current = basis_[size_t(i - first)];
            float next = i < span ? basis_[size_t(i - first + 1)] : 0.0f;
            current = weighted(current, t - knot[i], knot[i + r] - knot[i]) +
                      weighted(next, knot[i + r + 1] - t, knot[i + r + 1] - knot[i + 1]);
        }
    }

    Vec3 sum = ZERO;
    for (int32_t i = std::max(first, 0); i <= std::min(span, n - 1); ++i) {
        sum = sum + controlPoints_[i] * basis_[size_t(i - first)];
    }
    return sum;
}

}  // namespace tarnwick
