/*
 * Adapters hold no value of their own: they execute their component nodes and send invalidation
 * walks to them instead of to dependants, and an input component answers its adapter's input of
 * the same index.
 */
#include "core/FloatAdapters.h"

namespace tarnwick {

void AdapterOperator::compute() {
    executeComponents();
    keepDirty();
}

void AdapterOperator::executeComponents() {
    for (uint8_t i = 0; i < componentCount; ++i) components[i]->execute();
}

void AdapterOperator::propagate(uint64_t walk) {
    bumpVersion();
    for (uint8_t i = 0; i < componentCount; ++i) reach(*components[i], walk);
}

float InputComponent::getValue() {
    auto* source = owner.inputAs<FloatOperator>(component);
    // A missing input, or one that is not a float node, reads as 0.
    return source ? source->getValue() : 0.0f;
}

}  // namespace tarnwick
