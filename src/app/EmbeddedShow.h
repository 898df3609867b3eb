// EmbeddedShow: the show the player carries inside itself, compiled from its
// text source when the program is built.
#pragma once

#include <cstdint>
#include <span>

namespace tarnwick {

std::span<const uint8_t> embeddedShow();

}  // namespace tarnwick
