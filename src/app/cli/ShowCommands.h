// The commands that show the show: play (the setup dialog, then the show in a
// window with its music) and render (frames drawn off-screen to PNG files).
#pragma once

#include "app/cli/ShowOptions.h"

#include <iosfwd>

namespace tarnwick {

// Both return the process exit code: 0 when the show ran to its end (or the
// user chose "exit" in the dialog), 1 when something failed, with the
// reason on err.
int playCommand(const PlayOptions& options, std::ostream& err);
// render shows its progress on err when there are several frames; on a
// terminal (progressOnTerminal) as one line that rewrites itself.
int renderCommand(const RenderOptions& options, std::ostream& out, std::ostream& err,
                  bool progressOnTerminal = false);

}  // namespace tarnwick
