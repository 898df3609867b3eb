// The response curves shared by the gradient generators and level adjustment:
// each byte of a curve colour bends one channel's 256-entry ramp.
#pragma once

#include "base/MathUtil.h"
#include "bitmap/Bitmap.h"

#include <array>
#include <cstdint>

namespace tarnwick {

struct CurveTable {
    // Per channel red, green, blue, alpha: a weight 0..256 for each level.
    std::array<std::array<int32_t, 256>, 4> channel;

    // Per channel (a x (255 - t) + b x t) >> 8 with t the channel's weight at
    // level (0..255), limited to the byte range.
    Pixel mix(Color a, Color b, int32_t level) const;
};

// A curve byte of 128 is the identity ramp, smaller bytes bend it toward b,
// larger ones steeply toward a, and 0 gives 256 everywhere.
CurveTable curveTable(Color curve);

// A colour parameter's four bytes, which are a pixel's too.
inline Pixel toPixel(Color c) { return Pixel{c.r, c.g, c.b, c.a}; }

}  // namespace tarnwick
