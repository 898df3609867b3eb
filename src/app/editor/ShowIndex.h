// ShowIndex: where each operator of a parsed show stands in the project
// loaded from its stream, and the show's tempo, so that the editor can go
// from a name in the source to the live operator and back.
#pragma once

#include "authoring/ShowModel.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick {

// Every operator as Project::operators() holds them: the loader section's
// first, then the main section's, each parents before children.
std::vector<const OperatorNode*> operatorsInProjectOrder(const ShowModel& show);

// How many of them the loader section holds.
int32_t loaderOperatorCount(const ShowModel& show);

// The position of node in operatorsInProjectOrder, or nothing when it is no
// operator of show.
std::optional<int32_t> projectIndexOf(const ShowModel& show, const OperatorNode* node);

// The main section's operator a reference names (by name or @index), as a
// position in project order.
std::optional<int32_t> projectIndexOf(const ShowModel& show, const Reference& reference);

// The operator named name in the main section, or nothing.
const OperatorNode* findOperatorNode(const ShowModel& show, std::string_view name);

// What a source calls an operator: its name, or Class@index for one it
// leaves unnamed.
std::string displayName(const ShowModel& show, const OperatorNode& node);

// The beats per minute a source's `tempo` line gives, or nothing without one
// (or for text that does not lex).
std::optional<double> sourceTempo(std::string_view text);

}  // namespace tarnwick
