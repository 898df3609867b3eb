// HashNoise: the 32-bit integer hash behind every deterministic random value
// of a show (the Noise node, the noise splines, PerlinNoise's lattice).
#pragma once

#include <cstdint>

namespace tarnwick {

// A value in 0 .. 0x7FFFFFFF, computed with wrap-around arithmetic.
int32_t hashNoise(int32_t n);

}  // namespace tarnwick
