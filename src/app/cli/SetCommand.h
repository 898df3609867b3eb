// The set command: one edit of a show source from the command line, written
// back into the text as the editor writes it, so edits can be scripted.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tarnwick {

// set SHOW NAME.PARAMETER VALUE and the curve-key, curve-kind and clip
// forms of its help. A refused edit leaves every file untouched and returns
// 1; a command line that cannot be understood returns 2.
int setCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tarnwick
