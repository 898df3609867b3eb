// The info command: what a show holds, for its author.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tarnwick {

// info SHOW: SHOW is a stream or a source. Returns the exit code.
int infoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tarnwick
