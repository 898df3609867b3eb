// RenderFrames: the frames of a render command written as PNG files, or as
// one contact sheet, with the progress of a range.
#pragma once

#include "app/cli/ShowOptions.h"

#include <iosfwd>

namespace tarnwick {

class OffscreenShow;

// Checks, before anything is loaded or drawn, that the files options name
// can be written, making their folder when it is missing.
Expected<void, Error> checkRenderOutputs(const RenderOptions& options);

// The file frame index of options.times goes to.
std::filesystem::path renderedFramePath(const RenderOptions& options, size_t index);

// Draws options.times in order and writes them while the next ones draw;
// prints each file's path on out. Times
// past the end of the show draw black frames, with a warning on err.
// Returns the exit code.
int writeFrames(OffscreenShow& show, const RenderOptions& options, std::ostream& out, std::ostream& err,
                bool progressOnTerminal);

}  // namespace tarnwick
