// SplineNoise: a B-spline through pseudo-random control points laid out along
// a direction, the deterministic wobble of camera and object paths.
#pragma once

#include "base/DynArray.h"
#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "spline/SplineOperator.h"

#include <vector>

namespace tarnwick {

// Control point i is the hash noise of seed + 20000 i, scaled per axis by the
// amplitude, plus direction * spacing * i. The knots are uniform with spacing
// 1 from the knot offset, so the curve follows the points with a lag of
// about order / 2 in t and falls to zero outside the knots.
class SplineNoise final : public SplineOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                            \
    /* Order k of the B-spline: degree k - 1; below 1 the curve is the origin. */              \
    PARAM(order, Int, "B-spline order: degree order - 1.||1 or more")                          \
    PARAM(knotOffset, Float, "Parameter of the first knot.")                                   \
    /* Normalised before use. */                                                               \
    PARAM(direction, Vector3Float, "Direction the control points advance along (normalised).") \
    PARAM(spacing, Float, "Distance between control points along direction.|units")            \
    PARAM(amplitude, Vector3Float, "Size of the random wobble per axis.|units")                \
    PARAM(seed, Int, "Varies the pseudo-random points.")                                       \
    /* The number of control points. */                                                        \
    PARAM(count, Int, "Number of control points.|points|0 or more")
    TARNWICK_OPERATOR(137, SplineNoise, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    // Larger values are capped: a show needs a handful, and uncapped they
    // would exhaust memory (points, knots) or make every evaluate take
    // seconds (the basis table grows with the square of the order).
    static constexpr int32_t MAX_CONTROL_POINTS = 100000;
    static constexpr int32_t MAX_ORDER = 256;

    Vec3 evaluate(float t) override;

private:
    void compute() override;
    DynArray<Vec3> controlPoints_;
    // n + 2k knots, more than the n + k the basis functions reach.
    std::vector<float> knots_;
    // One row of the triangular basis table, reused by every evaluate.
    std::vector<float> basis_;
    int32_t usedOrder_ = 0;
};

}  // namespace tarnwick
