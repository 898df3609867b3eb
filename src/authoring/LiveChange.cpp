/*
 * Carries a parameter edit into a loaded project. applyLiveChange finds the operator by its
 * project index, then picks one of its parameters or the operator itself. It writes the units
 * either to that one scalar or to each scalar component of a vector or colour. Fixed-point units
 * go through decodeFixed, and integers are set as they are.
 */
#include "authoring/LiveChange.h"

#include "core/FloatOperator.h"
#include "core/Project.h"
#include "core/StreamReader.h"

namespace tarnwick {

namespace {

// The float a stream's fixed-point value loads as.
float fixedValue(int32_t units) {
    // Only the lowest 24 bits of units are kept, low byte first, as the three bytes decodeFixed
    // reads; any higher bits are dropped.
    const uint8_t bytes[3] = {uint8_t(units), uint8_t(units >> 8), uint8_t(units >> 16)};
    return decodeFixed(bytes);
}

// A scalar parameter: a float node or an integer.
bool isScalar(Operator* op) { return dynamic_cast<FloatOperator*>(op) || dynamic_cast<IntOperator*>(op); }

void setScalar(Operator& op, int32_t units) {
    if (auto* number = dynamic_cast<FloatOperator*>(&op)) {
        number->setValue(fixedValue(units));
    } else {
        // isScalar was checked by every caller, so anything that is not a FloatOperator here is an
        // IntOperator.
        dynamic_cast<IntOperator&>(op).setValue(units);
    }
}

}  // namespace

bool applyLiveChange(Project& project, const LiveChange& change) {
    auto operators = project.operators();
    if (change.projectOperator < 0 || size_t(change.projectOperator) >= operators.size()) return false;
    Operator* op = operators[size_t(change.projectOperator)].get();
    if (change.parameter >= op->parameters.size()) return false;
    // A parameter index of -1 addresses the operator itself, the case of a float node whose own
    // value is edited.
    Operator* parameter = change.parameter < 0 ? op : op->parameters[change.parameter];
    // With exactly one unit and a scalar target, the value is written directly and no component
    // count is compared.
    if (change.units.size() == 1 && isScalar(parameter)) {
        setScalar(*parameter, change.units[0]);
        return true;
    }
    // A vector or colour holds one scalar parameter per component.
    if (isScalar(parameter) || change.units.size() != size_t(parameter->parameters.size())) return false;
    // Every component is checked before any is written, so a refused change leaves no component
    // half set.
    for (Operator* component : parameter->parameters) {
        if (!isScalar(component)) return false;
    }
    for (int32_t i = 0; i < parameter->parameters.size(); ++i) setScalar(*parameter->parameters[i], change.units[size_t(i)]);
    return true;
}

}  // namespace tarnwick
