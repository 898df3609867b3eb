// ParameterValues: a parameter's constant as the editor shows and writes
// it: read from the live operator in stream units, written in the
// text format's syntax, and the named values an integer parameter allows.
#pragma once

#include "core/OperatorType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class Operator;

// How many components a parameter kind has (a colour's four bytes).
int32_t componentCount(FieldType type);
bool holdsFixedPoint(FieldType type);

// The parameter operator of field fieldIndex of an operator whose payload is
// payload: its parameters in schema order, stored fields skipped; an
// OwnFloat field is the operator itself. Null when the operator holds no
// such parameter.
Operator* parameterOperator(Operator& op, std::span<const PayloadField> payload, size_t fieldIndex);
// Its index in Operator::parameters, or -1 for an OwnFloat field.
int32_t parameterIndex(std::span<const PayloadField> payload, size_t fieldIndex);

// The constant a parameter operator holds, one entry per component in stream
// units (1/1024 for fixed-point kinds).
std::vector<int32_t> liveUnits(Operator& parameter, FieldType type);

// The value in the text format's syntax: 1.5, 3, #ff8000ff, (1, 0.5, 2).
std::string valueText(FieldType type, const std::vector<int32_t>& units);

struct Enumerant {
    int32_t value = 0;
    std::string name;
};

// The named values of an allowed-values text "0 box, 1 triangle, 2 Gaussian";
// empty unless every part is a number and a name and there are two or more.
std::vector<Enumerant> enumerantsOf(std::string_view allowed);

}  // namespace tarnwick
