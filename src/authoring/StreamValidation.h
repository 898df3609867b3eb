// Checks stream bytes the way the player will load them, with the project
// reader itself, so the text format never restates the reader's rules.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"
#include "core/StreamReader.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// The reader's first error for an invalid stream. The trial load
// builds a project of its own and destroys it again.
Expected<void, Error> validateStream(std::span<const uint8_t> stream);

}  // namespace tarnwick
