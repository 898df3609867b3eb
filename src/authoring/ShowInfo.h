// ShowInfo: a summary of a show for its author: length, operators by family,
// tracks and clips with their times, settings receivers, embedded images and
// models with their sizes.
#pragma once

#include "authoring/ShowModel.h"

#include <cstddef>
#include <string>

namespace tarnwick {

// The end of the last clip, in fixed-point units (1/1024 s): the show's length.
int32_t lastClipEnd(const ShowModel& show);

// Plain text, one fact a line. streamBytes is the compiled stream's size.
// Operators are named as show names them: the source's names, or for a
// decoded stream the names the decoder gives (class and table index).
std::string describeShow(const ShowModel& show, size_t streamBytes);

}  // namespace tarnwick
