// SplineOperator: the base of the curve operators; a spline is a function
// from a float parameter to a point, not stored data.
#pragma once

#include "base/Vec.h"
#include "core/Operator.h"

namespace tarnwick {

// Members that keep state refresh it at the start of evaluate, so consumers
// call evaluate directly and as often as they like, without execute first.
// The zero point is the answer of every member whose inputs are missing.
class SplineOperator : public Operator {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Spline;
    virtual Vec3 evaluate(float t) = 0;
};

}  // namespace tarnwick
