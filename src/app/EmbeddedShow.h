// EmbeddedShow: the show the player carries inside itself, compiled from its
// text source when the program is built, and its music (Tarnwick.ogg as the
// build renders it), so the built-in show plays from any folder.
#pragma once

#include <cstdint>
#include <span>

namespace tarnwick {

std::span<const uint8_t> embeddedShow();
std::span<const uint8_t> embeddedMusic();

// How messages name them.
inline constexpr const char* EMBEDDED_SHOW_NAME = "the embedded show";
inline constexpr const char* EMBEDDED_MUSIC_NAME = "the built-in show's music";

}  // namespace tarnwick
