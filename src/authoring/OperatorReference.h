// OperatorReference: the reference of every operator class for authors (id,
// family, inputs, parameters with kind, default, meaning, units and allowed
// values), written as Markdown from the classes' own declarations. `tarnwick
// types` prints it and docs/operators.md is a copy of it.
#pragma once

#include "authoring/ShowModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The whole reference, classes grouped by family and ordered by id.
std::string operatorReference(TypeCatalogue types = operatorTypes());

// The section of one class, or nothing when no class has that name.
std::optional<std::string> operatorEntry(std::string_view className, TypeCatalogue types = operatorTypes());

// The class name nearest to a misspelt one (case and a few edits apart), or
// nothing when none is near enough to be meant.
std::optional<std::string_view> nearestClassName(std::string_view misspelt, TypeCatalogue types = operatorTypes());

// A doc string "meaning|units|allowed values" split into its parts; the last
// two are empty when left out.
struct FieldDoc {
    std::string_view meaning;
    std::string_view units;
    std::string_view allowed;
};
FieldDoc splitFieldDoc(std::string_view doc);

}  // namespace tarnwick
