// Gathers, for a clip's operator, the receivers of the clip's local time: the
// clocks of its animated parameters and the LocalTime nodes it reads.
#pragma once

#include "base/DynArray.h"
#include "core/FloatOperator.h"

#include <cstdint>

namespace tarnwick {

// Recursion through parameters only: an operator whose single input is an
// animation contributes that animation's clock. A vector animated with one
// clock contributes it once per component; duplicates stay.
void collectAnimationClocks(Operator& op, DynArray<FloatOperator*>& clocks);

// Every LocalTime reachable through parameters, then inputs, once per path.
// There is no visited mark, so the walk is bounded by maxSteps; it answers
// false when the graph has more paths than that.
bool collectLocalTimes(Operator& op, DynArray<FloatOperator*>& localTimes, int64_t maxSteps);

}  // namespace tarnwick
