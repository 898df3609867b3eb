// The words and value shapes the text format shares between its parser and
// its printer: curve kinds by name and the components of each parameter type.
#pragma once

#include "core/OperatorType.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarnwick {

// By kind number; other kinds are written as plain numbers.
inline constexpr std::string_view INTERPOLATOR_NAMES[] = {"linear", "tcb", "step"};
inline constexpr std::string_view MAPPER_NAMES[] = {"hold", "cycle", "cycleOffset", "oscillate"};

inline std::optional<int32_t> kindByName(std::span<const std::string_view> names, std::string_view word) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == word) return int32_t(i);
    }
    return std::nullopt;
}

// How a constant of a parameter type is held in the stream.
enum class ComponentUnit { Fixed, Int, Byte };

struct ParameterShape {
    int32_t count;
    ComponentUnit unit;
};

// For the parameter types and a float node's own value.
constexpr ParameterShape shapeOf(FieldType type) {
    switch (type) {
    case FieldType::Color:
        return {4, ComponentUnit::Byte};
    case FieldType::Int:
        return {1, ComponentUnit::Int};
    case FieldType::Vector2Int:
        return {2, ComponentUnit::Int};
    case FieldType::Vector3Int:
        return {3, ComponentUnit::Int};
    case FieldType::Vector2Float:
        return {2, ComponentUnit::Fixed};
    case FieldType::Vector3Float:
        return {3, ComponentUnit::Fixed};
    case FieldType::Vector4Float:
        return {4, ComponentUnit::Fixed};
    default:
        return {1, ComponentUnit::Fixed};
    }
}

constexpr bool isTagged(FieldType type) { return isParameter(type) || type == FieldType::OwnFloat; }

}  // namespace tarnwick
