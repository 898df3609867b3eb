/*
 * A moving average whose sample count and spacing are fixed in compute, where the cost is also
 * checked against the budget. Evaluate then averages evenly spaced input samples centred on t.
 */
#include "spline/SplineSmooth.h"

#include "base/MathUtil.h"

#include <algorithm>

namespace tarnwick {

void SplineSmooth::compute() {
    cost_ = 1;
    if (inputs.size() != 1) return;
    inputs[0]->execute();
    int32_t m = std::min(samples.getValue(), MAX_SAMPLES);
    auto* input = inputAs<SplineOperator>(0);
    // Cost is samples times the input's cost. For example 10 samples of an input costing 3 give
    // 30, so cost_ becomes 31.
    int64_t below = int64_t(std::max(m, 0)) * (input ? input->evaluationCost() : 1);
    if (below > MAX_EVALUATION_COST) {
        reportOverBudget("SplineSmooth", below);
        below = 0;
        // Over budget, the sample count drops to 0, so evaluate answers zero.
        m = 0;
    }
    cost_ = 1 + below;
    sampleCount_ = float(m);
    sampleSpacing_ = spacing.getValue();
    inverseCount_ = m > 0 ? 1.0f / sampleCount_ : 0.0f;
}

Vec3 SplineSmooth::evaluate(float t) {
    if (inputs.size() != 1) return ZERO;
    execute();
    auto* input = inputAs<SplineOperator>(0);
    if (!input || sampleCount_ <= 0.0f) return ZERO;
    // Centres the samples on t. For example 3 samples 0.5 apart at t = 1 read 0.5, 1 and 1.5.
    float firstAt = t - (sampleCount_ - 1.0f) * sampleSpacing_ * 0.5f;
    Vec3 sum = ZERO;
    for (int32_t j = 0; j < int32_t(sampleCount_); ++j) sum = sum + input->evaluate(firstAt + float(j) * sampleSpacing_);
    return sum * inverseCount_;
}

}  // namespace tarnwick
