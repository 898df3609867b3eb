#include "core/FloatAdapters.h"

namespace tarnwick {

void AdapterOperator::execute() {
    for (uint8_t i = 0; i < componentCount; ++i) components[i]->execute();
}

void AdapterOperator::invalidate() {
    bumpVersion();
    for (uint8_t i = 0; i < componentCount; ++i) components[i]->invalidate();
}

float InputComponent::getValue() {
    auto* source = owner.inputAs<FloatOperator>(component);
    return source ? source->getValue() : 0.0f;
}

}  // namespace tarnwick
