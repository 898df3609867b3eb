// The words and value shapes the text format shares between its parser and
// its printer: curve kinds by name and the components of each parameter type.
#pragma once

#include "core/OperatorType.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// A written name or number as a message shows it: whole when short, else its
// start cut with "…" and its length, so a message stays one readable line
// whatever the source holds.
inline constexpr size_t SHOWN_TEXT_LIMIT = 64;

inline std::string shownText(std::string_view text, std::string_view quote = "") {
    if (text.size() <= SHOWN_TEXT_LIMIT) return std::string(quote) + std::string(text) + std::string(quote);
    size_t cut = SHOWN_TEXT_LIMIT - 16;
    // Not inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    return std::string(quote) + std::string(text.substr(0, cut)) + "…" + std::string(quote) + " (" +
           std::to_string(text.size()) + " characters)";
}

inline std::string quotedName(std::string_view text) { return shownText(text, "'"); }

}  // namespace tarnwick
