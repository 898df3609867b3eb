// Bilinear filtering of four neighbouring pixels in 16.16 fixed point, shared
// by the resampling operators so that their results agree to the byte.
#pragma once

#include "bitmap/Bitmap.h"

namespace tarnwick {

namespace detail {

// Two channels in the low bytes of the two 32-bit halves of a word: a half
// has room for a weighted sum (at most 255 x 65536), so one multiplication
// filters two channels with exactly the per-channel integer result.
constexpr uint64_t LANE_BYTES = 0x000000ff000000ffull;

inline uint64_t redBlue(Pixel p) { return uint64_t(p.r) | uint64_t(p.b) << 32; }
inline uint64_t greenAlpha(Pixel p) { return uint64_t(p.g) | uint64_t(p.a) << 32; }

inline uint64_t mixLanes(uint64_t from, uint64_t to, uint64_t weight) {
    return ((from * (65536 - weight) + to * weight) >> 16) & LANE_BYTES;
}

}  // namespace detail

// wx and wy (0 .. 0xffff) weigh the right and the lower neighbours. Per
// channel, each row is filtered and truncated to a byte, then the two rows
// are blended and truncated again.
inline Pixel bilinear(Pixel topLeft, Pixel topRight, Pixel bottomLeft, Pixel bottomRight, uint32_t wx, uint32_t wy) {
    using namespace detail;
    uint64_t rb = mixLanes(mixLanes(redBlue(topLeft), redBlue(topRight), wx),
                           mixLanes(redBlue(bottomLeft), redBlue(bottomRight), wx), wy);
    uint64_t ga = mixLanes(mixLanes(greenAlpha(topLeft), greenAlpha(topRight), wx),
                           mixLanes(greenAlpha(bottomLeft), greenAlpha(bottomRight), wx), wy);
    return Pixel{uint8_t(rb), uint8_t(ga), uint8_t(rb >> 32), uint8_t(ga >> 32)};
}

}  // namespace tarnwick
