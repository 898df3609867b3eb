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

    // Smoothers evaluate their input many times per evaluate, so nested ones
    // multiply; no evaluate may cost more than this many evaluations of the
    // splines below it. A member over it answers zero and says so once.
    static constexpr int64_t MAX_EVALUATION_COST = 100000;

    virtual Vec3 evaluate(float t) = 0;
    // Evaluations one evaluate causes, itself included, as of the last
    // execute of this spline and everything below it: by default itself and
    // one evaluate of each spline input.
    virtual int64_t evaluationCost();

protected:
    // Tells once, on standard error, that this member answers zero because
    // its evaluate would cost more than MAX_EVALUATION_COST.
    void reportOverBudget(const char* className, int64_t cost);

private:
    bool reportedOverBudget_ = false;
};

}  // namespace tarnwick
