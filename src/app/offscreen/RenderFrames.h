// RenderFrames: the frames of a render command written as PNG files, or as
// one contact sheet, with the progress of a range.
#pragma once

#include "app/cli/ShowOptions.h"

#include <iosfwd>

namespace tarnwick {

class OffscreenShow;

// Draws options.times in order and writes them while the next ones draw;
// prints each file's path on out. Returns the exit code.
int writeFrames(OffscreenShow& show, const RenderOptions& options, std::ostream& out, std::ostream& err,
                bool progressOnTerminal);

}  // namespace tarnwick
