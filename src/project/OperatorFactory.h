// The operator factory: every creatable operator class by type id and by
// class name, read from the families' own type lists.
#pragma once

#include "core/Operator.h"
#include "core/OperatorType.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tarnwick {

struct OperatorType {
    int32_t id;
    std::string_view name;
    std::span<const PayloadField> payload;
    std::unique_ptr<Operator> (*create)();
    OperatorFamily family = OperatorFamily::Float;
    // False for a class that does not say which inputs it reads.
    bool inputsDeclared = false;
    std::span<const InputSlot> inputs;
};

// Every creatable type, in increasing id order.
std::span<const OperatorType> operatorTypes();
const OperatorType* findOperatorType(int32_t id);
const OperatorType* findOperatorType(std::string_view className);

// A new operator in its default state, or null for an id without a class.
std::unique_ptr<Operator> createOperator(int32_t typeId);

}  // namespace tarnwick
