#include "bitmap/CurveTable.h"

#include <cmath>

namespace tarnwick {

namespace {

std::array<int32_t, 256> ramp(uint8_t curveByte) {
    float exponent = float(curveByte) / 128.0f;
    if (exponent > 1.0f) {
        float steepness = 4.0f * exponent;
        exponent = float(std::pow(double(exponent), double(steepness)));
    }
    std::array<int32_t, 256> table;
    for (int32_t i = 0; i < 256; ++i) {
        float power = float(std::pow(double(float(i) / 256.0f), double(exponent)));
        table[size_t(i)] = int32_t(power * 256.0f);
    }
    return table;
}

uint8_t mixChannel(uint8_t a, uint8_t b, int32_t weight) {
    // A weight of 256 (curve byte 0) would give b - 1, and -1 for b = 0: keep
    // that end at black instead of letting it wrap to white.
    return uint8_t(clampByte((int32_t(a) * (255 - weight) + int32_t(b) * weight) >> 8));
}

}  // namespace

CurveTable curveTable(Color curve) {
    return CurveTable{{ramp(curve.r), ramp(curve.g), ramp(curve.b), ramp(curve.a)}};
}

Pixel CurveTable::mix(Color a, Color b, int32_t level) const {
    size_t l = size_t(level);
    return Pixel{mixChannel(a.r, b.r, channel[0][l]), mixChannel(a.g, b.g, channel[1][l]),
                 mixChannel(a.b, b.b, channel[2][l]), mixChannel(a.a, b.a, channel[3][l])};
}

}  // namespace tarnwick
