// The types command: the operator reference for authors, every class or one.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tarnwick {

// types [NAME]: prints the reference (Markdown) to out. Returns the exit code:
// 1 for an unknown class (with the nearest name on err), 2 for a usage error.
int typesCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tarnwick
