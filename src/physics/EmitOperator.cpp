#include "physics/EmitOperator.h"

namespace tarnwick {

void EmitOperator::execute() {
    if (!needsExecution()) return;
    markClean();
    if (inputs.size() != 1) return;
    if (auto* input = inputAs<EmitOperator>(0)) state = input->state;
}

}  // namespace tarnwick
