/*
 * Sums spline evaluation costs recursively and reports an over-budget member once.
 */
#include "spline/SplineOperator.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick {

int64_t SplineOperator::evaluationCost() {
    int64_t cost = 1;
    for (Operator* input : inputs) {
        if (auto* spline = dynamic_cast<SplineOperator*>(input)) {
            // The sum is capped at one past the limit, which is enough to mark it over budget and
            // keeps deep or wide graphs from overflowing.
            cost = std::min(cost + spline->evaluationCost(), MAX_EVALUATION_COST + 1);
        }
    }
    return cost;
}

void SplineOperator::reportOverBudget(const char* className, int64_t cost) {
    // The message is printed once per object.
    if (reportedOverBudget_) return;
    reportedOverBudget_ = true;
    std::fprintf(stderr, "tarnwick: %s would evaluate its input %lld times per point, more than %lld; it answers zero\n",
                 className, static_cast<long long>(cost), static_cast<long long>(MAX_EVALUATION_COST));
}

}  // namespace tarnwick
