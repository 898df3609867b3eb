/*
 * Copies a lone emitter input's state; otherwise keeps its own.
 */
#include "physics/EmitOperator.h"

namespace tarnwick {

void EmitOperator::compute() {
    if (inputs.size() != 1) return;
    if (auto* input = inputAs<EmitOperator>(0)) state = input->state;
}

}  // namespace tarnwick
