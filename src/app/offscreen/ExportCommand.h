// The export command: the show as an H.264 video with its music.
#pragma once

#include "app/cli/ShowOptions.h"

#include <iosfwd>

namespace tarnwick {

// Frames are exactly those render draws for the same times. progressOnTerminal
// says whether err is a terminal, where the progress line rewrites itself.
// Returns the exit code.
int exportCommand(const ExportOptions& options, std::ostream& out, std::ostream& err, bool progressOnTerminal);

}  // namespace tarnwick
