// SplineCache: samples its input spline lazily into a uniform table and
// answers by linear interpolation, so an expensive spline graph is evaluated
// once per sample instead of once per use.
#pragma once

#include "core/FloatOperator.h"
#include "spline/SplineOperator.h"

#include <vector>

namespace tarnwick {

// Caches the input over [start, start + length] in `intervals` equal steps and
// holds the end samples outside that range. A sample is taken the first time
// it is needed and kept until the input or a parameter changes version.
class SplineCache final : public SplineOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                \
    PARAM(start, Float, "First parameter sampled.")                \
    PARAM(length, Float, "Length of the sampled parameter range.") \
    PARAM(intervals, Int, "Equal steps the range is sampled in.|steps|1 or more")
    TARNWICK_OPERATOR(135, SplineCache, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Spline, 1, "Spline to sample."})
#undef TARNWICK_FIELDS

    // Larger interval counts are capped to keep the table at 16 MB.
    static constexpr int32_t MAX_INTERVALS = 1000000;

    Vec3 evaluate(float t) override;
    // A lookup samples the input at most twice.
    int64_t evaluationCost() override { return cost_; }

private:
    void compute() override;
    int64_t cost_ = 1;
    struct Sample {
        bool valid = false;
        Vec3 point = {0, 0, 0};
    };

    Vec3 sample(SplineOperator& input, int32_t e);

    float start_ = 0.0f;
    float length_ = 1.0f;
    int32_t intervals_ = 10;
    float inverseLength_ = 1.0f;
    float inverseIntervals_ = 1.0f;
    // The versions the table was built for: input, start, length, intervals.
    int32_t inputVersion_ = -1;
    int32_t startVersion_ = -1;
    int32_t lengthVersion_ = -1;
    int32_t intervalsVersion_ = -1;
    // intervals_ + 1 samples once built; empty before.
    std::vector<Sample> table_;
};

}  // namespace tarnwick
