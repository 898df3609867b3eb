// Splines built from other splines: SplineAdd, SplineMultiply, SplineBlend
// and SplineTransform. An input that is not a spline counts as the zero point.
#pragma once

#include "core/VectorParameters.h"
#include "spline/SplineOperator.h"

namespace tarnwick {

// Combiners that read every input refresh them all together, once per change.
class MultiInputSpline : public SplineOperator {
protected:
    void compute() override;
};

// The sum of all inputs' points; the zero point without inputs.
class SplineAdd final : public MultiInputSpline {
public:
    TARNWICK_OPERATOR(133, SplineAdd)
    TARNWICK_INPUTS({OperatorFamily::Spline, MANY_INPUTS, "Splines summed."})

    Vec3 evaluate(float t) override;
};

// The component-wise product of all inputs' points, in input order.
class SplineMultiply final : public MultiInputSpline {
public:
    TARNWICK_OPERATOR(136, SplineMultiply)
    TARNWICK_INPUTS({OperatorFamily::Spline, MANY_INPUTS, "Splines multiplied component by component."})

    Vec3 evaluate(float t) override;
};

// Inputs A, B and a weight spline W: A where every weight component is at
// most 0, B where every one is at least 1, otherwise a per-component blend
// that extrapolates for weights outside 0..1. Only the spline chosen is read.
class SplineBlend final : public SplineOperator {
public:
    TARNWICK_OPERATOR(134, SplineBlend)
    TARNWICK_INPUTS({OperatorFamily::Spline, 1, "Spline A, shown at weight 0."},
                    {OperatorFamily::Spline, 1, "Spline B, shown at weight 1."},
                    {OperatorFamily::Spline, 1, "Weight spline, per component."})

    Vec3 evaluate(float t) override;
};

// Reads the first input at scale.w * t + translation.w, scales the point,
// translates it, and then rotates the result about the origin (Z·Y·X).
class SplineTransform final : public SplineOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                      \
    /* x, y, z move the point; w offsets the parameter. */                               \
    PARAM(translation, Vector4Float, "x, y, z move the point; w offsets the parameter.") \
    /* Radians about x, y and z. */                                                      \
    PARAM(rotation, Vector3Float, "Turn about the origin, about x, y and z.|radians")    \
    /* x, y, z scale the point; w scales the parameter. */                               \
    PARAM(scale, Vector4Float, "x, y, z scale the point; w scales the parameter.")
    TARNWICK_OPERATOR(141, SplineTransform, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Spline, 1, "Spline to transform."})
#undef TARNWICK_FIELDS

    Vec3 evaluate(float t) override;

private:
    void compute() override;
};

}  // namespace tarnwick
