// SplineSmooth: a moving average of its input spline, a low-pass filter that
// takes the corners and jitter out of a path.
#pragma once

#include "core/FloatOperator.h"
#include "spline/SplineOperator.h"

namespace tarnwick {

// The mean of the input at `samples` parameters `spacing` apart, centred on t.
class SplineSmooth final : public SplineOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                      \
    PARAM(samples, Int, "Number of samples averaged.|samples|1 or more") \
    PARAM(spacing, Float, "Parameter distance between the samples.")
    TARNWICK_OPERATOR(138, SplineSmooth, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Spline, 1, "Spline to smooth."})
#undef TARNWICK_FIELDS

    // Every evaluate reads the input this many times at most: a larger count
    // would stall the frame without smoothing any visibly further.
    static constexpr int32_t MAX_SAMPLES = 100000;

    Vec3 evaluate(float t) override;
    int64_t evaluationCost() override { return cost_; }

private:
    void compute() override;
    int64_t cost_ = 1;
    float sampleCount_ = 0.0f;
    float sampleSpacing_ = 0.0f;
    float inverseCount_ = 0.0f;
};

}  // namespace tarnwick
