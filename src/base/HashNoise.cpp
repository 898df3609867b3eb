/*
 * Mixes an integer with a shift and products into a non-negative value, using unsigned
 * wrap-around.
 */
#include "base/HashNoise.h"

namespace tarnwick {

int32_t hashNoise(int32_t n) {
    uint32_t v = uint32_t(n);
    v ^= v << 13;
    uint32_t r = v * (v * v * 15731u + 789221u) - 771171059u;
    return int32_t(r & 0x7FFFFFFFu);
}

}  // namespace tarnwick
