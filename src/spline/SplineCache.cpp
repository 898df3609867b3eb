#include "spline/SplineCache.h"

#include "base/MathUtil.h"

#include <algorithm>

namespace tarnwick {

namespace {

float inverse(float x) { return x != 0.0f ? 1.0f / x : 0.0f; }

}  // namespace

void SplineCache::compute() {
    if (inputs.size() != 1) return;
    start_ = start.getValue();
    length_ = length.getValue();
    intervals_ = std::min(intervals.getValue(), MAX_INTERVALS);
    Operator* input = inputs[0];
    input->execute();
    auto* spline = dynamic_cast<SplineOperator*>(input);
    cost_ = 1 + 2 * (spline ? spline->evaluationCost() : 1);
    if (input->version() == inputVersion_ && start.version() == startVersion_ &&
        length.version() == lengthVersion_ && intervals.version() == intervalsVersion_) {
        return;
    }
    inputVersion_ = input->version();
    startVersion_ = start.version();
    lengthVersion_ = length.version();
    intervalsVersion_ = intervals.version();
    table_.assign(intervals_ > 0 ? size_t(intervals_) + 1 : 0, Sample{});
    inverseLength_ = inverse(length_);
    inverseIntervals_ = inverse(float(intervals_));
}

Vec3 SplineCache::sample(SplineOperator& input, int32_t e) {
    if (!table_[size_t(e)].valid) {
        // The last sample is the end of the range itself, so it is the same
        // whether a lookup beyond the range or the last interval takes it.
        float at = e == intervals_ ? start_ + length_ : float(e) * length_ * inverseIntervals_ + start_;
        Vec3 point = input.evaluate(at);
        table_[size_t(e)] = {true, point};
    }
    return table_[size_t(e)].point;
}

Vec3 SplineCache::evaluate(float t) {
    if (inputs.size() != 1) return ZERO;
    execute();
    auto* input = inputAs<SplineOperator>(0);
    // The table can lag the input list only if an input was added without
    // invalidating this node; answer as for a missing input until it is built.
    if (!input || length_ < EPSILON || intervals_ <= 0 || table_.size() != size_t(intervals_) + 1) return ZERO;
    float q = (t - start_) * float(intervals_) * inverseLength_;
    // A NaN position takes the first sample rather than an undefined index.
    if (!(q >= 0.0f)) return sample(*input, 0);
    if (q >= float(intervals_)) return sample(*input, intervals_);
    int32_t j = int32_t(q);
    float f = q - float(j);
    Vec3 from = sample(*input, j);
    Vec3 to = sample(*input, j + 1);
    return lerpClamped(from, to, f);
}

}  // namespace tarnwick
