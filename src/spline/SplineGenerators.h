// The spline generators: SplineSpiral, a fixed unit helix, and SplineRamp, a
// straight segment between two keyed points that holds its ends beyond them.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "spline/SplineOperator.h"

namespace tarnwick {

// (sin t, t, cos t): a unit helix about the y axis rising one unit per radian.
class SplineSpiral final : public SplineOperator {
public:
    TARNWICK_OPERATOR(139, SplineSpiral)
    TARNWICK_INPUTS()

    Vec3 evaluate(float t) override;
};

// Moves linearly from one keyed point to the other between their parameters
// and holds the nearer point outside them; the keys may come in either order.
class SplineRamp final : public SplineOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                      \
    PARAM(startTime, Float, "Parameter at which startPoint is reached.") \
    PARAM(startPoint, Vector3Float, "Point held before the start.")      \
    PARAM(endTime, Float, "Parameter at which endPoint is reached.")     \
    PARAM(endPoint, Vector3Float, "Point held after the end.")
    TARNWICK_OPERATOR(144, SplineRamp, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    Vec3 evaluate(float t) override;
};

}  // namespace tarnwick
