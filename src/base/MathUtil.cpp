/*
 * Byte-wise Color arithmetic and in-place clamps. Colour bytes wrap modulo 256 rather than
 * saturating, and only clampByte limits a value to 0..255.
 */
#include "base/MathUtil.h"

namespace tarnwick {

namespace {

// Conversion to an unsigned byte keeps the value modulo 256.
std::uint8_t wrapByte(int value) { return static_cast<std::uint8_t>(value); }

// The product is taken in double, truncated toward zero to int, then wrapped. For example, 200 *
// 1.5 = 300 becomes 44, and 100 * -0.5 = -50 becomes 206.
std::uint8_t scaleByte(std::uint8_t byte, float factor) {
    return wrapByte(static_cast<int>(double(byte) * factor));
}

}  // namespace

// The bytes are promoted to int, so 200 + 100 = 300 reaches wrapByte and becomes 44.
Color operator+(Color lhs, Color rhs) {
    return {wrapByte(lhs.r + rhs.r), wrapByte(lhs.g + rhs.g), wrapByte(lhs.b + rhs.b),
            wrapByte(lhs.a + rhs.a)};
}

Color operator-(Color lhs, Color rhs) {
    return {wrapByte(lhs.r - rhs.r), wrapByte(lhs.g - rhs.g), wrapByte(lhs.b - rhs.b),
            wrapByte(lhs.a - rhs.a)};
}

Color operator*(Color color, float factor) {
    return {scaleByte(color.r, factor), scaleByte(color.g, factor), scaleByte(color.b, factor),
            scaleByte(color.a, factor)};
}

// lo is tested first, so when lo > hi every value below lo becomes lo.
void clamp(float& value, float lo, float hi) {
    if (value < lo) {
        value = lo;
    } else if (value > hi) {
        value = hi;
    }
}

void clamp(int& value, int lo, int hi) {
    if (value < lo) {
        value = lo;
    } else if (value > hi) {
        value = hi;
    }
}

int clampByte(int value) {
    clamp(value, 0, 255);
    return value;
}

}  // namespace tarnwick
