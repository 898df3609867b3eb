// SourcePrinter: prints a ShowModel as canonical show source: schema order,
// omitted parameters left out, every number in its exact short form.
#pragma once

#include "authoring/ShowModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// Answers the file name under which the source refers to an embedded PNG, or
// nothing to print the PNG inline as base64.
using ImageNamer = std::function<std::optional<std::string>(const std::vector<uint8_t>& png)>;

std::string printShowSource(const ShowModel& show, const ImageNamer& nameImage);

}  // namespace tarnwick
