/*
 * Converts between a parameter's live operator and the editor's view of its value.
 * parameterOperator and parameterIndex map a field of the payload schema to its slot among the
 * operator's parameters. liveUnits reads the constant out in stream units, valueText writes those
 * units in the text syntax the source takes, and enumerantsOf turns an integer field's
 * allowed-values text into named choices.
 */
#include "app/editor/ParameterValues.h"

#include "core/FloatOperator.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnwick {

int32_t componentCount(FieldType type) {
    switch (type) {
    // A colour's four components are bytes.
    case FieldType::Color: return 4;
    case FieldType::Vector2Int:
    case FieldType::Vector2Float: return 2;
    case FieldType::Vector3Int:
    case FieldType::Vector3Float: return 3;
    case FieldType::Vector4Float: return 4;
    default: return 1;
    }
}

bool holdsFixedPoint(FieldType type) {
    return type == FieldType::Float || type == FieldType::OwnFloat || type == FieldType::Vector2Float ||
           type == FieldType::Vector3Float || type == FieldType::Vector4Float;
}

int32_t parameterIndex(std::span<const PayloadField> payload, size_t fieldIndex) {
    // An OwnFloat field holds no slot among the parameters; -1 stands for the operator's own
    // value.
    if (payload[fieldIndex].type == FieldType::OwnFloat) return -1;
    int32_t index = 0;
    // Counts only the parameter fields before this one, so stored fields take no slot. Example:
    // for fields parameter, stored, parameter, the third field is parameter 1.
    for (size_t i = 0; i < fieldIndex; ++i) {
        if (isParameter(payload[i].type)) ++index;
    }
    return index;
}

Operator* parameterOperator(Operator& op, std::span<const PayloadField> payload, size_t fieldIndex) {
    if (fieldIndex >= payload.size()) return nullptr;
    if (payload[fieldIndex].type == FieldType::OwnFloat) return &op;
    if (!isParameter(payload[fieldIndex].type)) return nullptr;
    const int32_t index = parameterIndex(payload, fieldIndex);
    // Null when the live operator holds fewer parameters than the schema position.
    return index < op.parameters.size() ? op.parameters[index] : nullptr;
}

namespace {

// The scalar operators of a parameter: itself for a scalar, its components
// for a vector or colour.
std::vector<Operator*> scalarsOf(Operator& parameter, FieldType type) {
    // A scalar is its own single component; a vector or colour reads its components from its own
    // parameters.
    if (componentCount(type) == 1) return {&parameter};
    std::vector<Operator*> scalars;
    for (int32_t i = 0; i < parameter.parameters.size(); ++i) scalars.push_back(parameter.parameters[i]);
    return scalars;
}

}  // namespace

std::vector<int32_t> liveUnits(Operator& parameter, FieldType type) {
    std::vector<int32_t> units;
    for (Operator* scalar : scalarsOf(parameter, type)) {
        // Float values are scaled to 1/1024 units and rounded, so 0.5 becomes 512. Int values pass
        // through, and any other operator kind adds no unit.
        if (auto* f = dynamic_cast<FloatOperator*>(scalar)) {
            units.push_back(int32_t(std::lround(double(f->value) * 1024.0)));
        } else if (auto* i = dynamic_cast<IntOperator*>(scalar)) {
            units.push_back(i->value);
        }
    }
    return units;
}

std::string valueText(FieldType type, const std::vector<int32_t>& units) {
    // A colour is written as #rrggbbaa from the low byte of each unit; a colour without four units
    // falls through to the list form.
    if (type == FieldType::Color && units.size() == 4) {
        char text[16];
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", units[0] & 255, units[1] & 255, units[2] & 255,
                      units[3] & 255);
        return text;
    }
    std::vector<std::string> parts;
    for (int32_t unit : units) {
        if (holdsFixedPoint(type)) {
            // k / 1024 has an exact decimal of at most ten places.
            char text[40];
            std::snprintf(text, sizeof text, "%.10f", double(unit) / 1024.0);
            std::string written = text;
            while (written.back() == '0') written.pop_back();
            if (written.back() == '.') written.pop_back();
            if (written == "-0") written = "0";
            parts.push_back(written);
        } else {
            parts.push_back(std::to_string(unit));
        }
    }
    // One value is written bare; several go in parentheses, as (1, 0.5, 2).
    if (parts.size() == 1) return parts[0];
    std::string text = "(";
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text + ")";
}

std::vector<Enumerant> enumerantsOf(std::string_view allowed) {
    std::vector<Enumerant> named;
    while (!allowed.empty()) {
        // Parts are split on a comma and a space; each must be a number, one space, then a name.
        size_t comma = allowed.find(", ");
        std::string_view part = allowed.substr(0, comma);
        allowed = comma == std::string_view::npos ? std::string_view() : allowed.substr(comma + 2);
        int32_t value = 0;
        auto [end, problem] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Any part without a number followed by a space makes the whole text yield no choices.
        if (problem != std::errc() || end == part.data() + part.size() || *end != ' ') return {};
        std::string_view name = part.substr(size_t(end - part.data()) + 1);
        // Names starting with or or to mark prose: "0 or 1" leaves the name "or 1", and "1 to 8"
        // leaves "to 8", so neither is offered.
        if (name.empty() || name == "or" || name.starts_with("or ") || name.starts_with("to ")) return {};
        named.push_back({value, std::string(name)});
    }
    // A single named value is no choice, so it yields none.
    if (named.size() < 2) return {};
    return named;
}

}  // namespace tarnwick
