// The spline generators: SplineSpiral, a fixed unit helix, and SplineRamp, a
// straight segment between two keyed points that holds its ends beyond them.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "spline/SplineOperator.h"

namespace tarnwick {

// (sin t, t, cos t): a unit helix about the y axis rising one unit per radian.
class SplineSpiral final : public SplineOperator {
    TARNWICK_OPERATOR(139, SplineSpiral)

    Vec3 evaluate(float t) override;
};

// Moves linearly from one keyed point to the other between their parameters
// and holds the nearer point outside them; the keys may come in either order.
class SplineRamp final : public SplineOperator {
    TARNWICK_OPERATOR(144, SplineRamp, {"startTime", FieldType::Float}, {"startPoint", FieldType::Vector3Float},
                      {"endTime", FieldType::Float}, {"endPoint", FieldType::Vector3Float})

    SplineRamp() { setParameters({&startTime, &startPoint, &endTime, &endPoint}); }
    Vec3 evaluate(float t) override;

    FloatOperator startTime;
    Vector3FloatOperator startPoint;
    FloatOperator endTime;
    Vector3FloatOperator endPoint;
};

}  // namespace tarnwick
