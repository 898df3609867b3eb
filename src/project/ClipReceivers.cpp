/*
 * Walks the operator graph below a clip's operator to gather the float operators that must receive
 * the clip's local time. Animation clocks are found by recursing through parameters; LocalTime
 * nodes are found by a bounded walk through parameters and inputs. Both functions append to the
 * caller's array and never clear it.
 */
#include "project/ClipReceivers.h"

#include "core/Animation.h"
#include "core/FloatNodes.h"

#include <vector>

namespace tarnwick {

void collectAnimationClocks(Operator& op, DynArray<FloatOperator*>& clocks) {
    if (op.inputs.size() == 1 && op.inputs[0]->typeId() == AnimationOperator::TYPE_ID) {
        if (auto* clock = op.inputs[0]->inputAs<FloatOperator>(0)) clocks.append(clock);
    }
    for (Operator* parameter : op.parameters) collectAnimationClocks(*parameter, clocks);
}

bool collectLocalTimes(Operator& op, DynArray<FloatOperator*>& localTimes, int64_t maxSteps) {
    // An explicit stack in visiting order (parameters, then inputs), so a deep
    // chain of operators cannot exhaust the call stack.
    std::vector<Operator*> pending{&op};
    int64_t steps = 0;
    while (!pending.empty()) {
        if (++steps > maxSteps) return false;
        Operator* current = pending.back();
        pending.pop_back();
        if (auto* localTime = dynamic_cast<LocalTime*>(current)) localTimes.append(localTime);
        // Inputs are pushed first and parameters last, each in reverse, so parameter 0 pops next:
        // parameters come before inputs, each in index order.
        for (int32_t i = current->inputs.size() - 1; i >= 0; --i) pending.push_back(current->inputs[i]);
        for (int32_t i = current->parameters.size() - 1; i >= 0; --i) pending.push_back(current->parameters[i]);
    }
    return true;
}

}  // namespace tarnwick
