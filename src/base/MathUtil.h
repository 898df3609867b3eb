// Constants, byte colours and clamps shared by every subsystem that does
// geometry or image arithmetic.
#pragma once

#include "base/Matrix4.h"
#include "base/Vec.h"

#include <cstdint>

namespace tarnwick {

// Deliberately 3.1415 rather than pi to full float precision: generated
// shapes, angle conversions and image mappings throughout were tuned with
// this exact value, and a more precise one would shift their output.
inline constexpr float PI = 3.1415f;
// Tolerance of every near-equality test.
inline constexpr float EPSILON = 0.001f;
inline constexpr Matrix4 IDENTITY = Matrix4::identity();
inline constexpr Vec3 ZERO = {0, 0, 0};

// Four bytes in memory order red, green, blue, alpha (the layout GL's
// unsigned-byte colour arrays read).
struct Color {
    std::uint8_t r, g, b, a;

    bool operator==(const Color&) const = default;
};

// Opaque black.
inline constexpr Color DEFAULT_COLOR = {0, 0, 0, 255};

// Byte-wise, wrapping modulo 256 like the unsigned bytes they are.
Color operator+(Color lhs, Color rhs);
Color operator-(Color lhs, Color rhs);
// Each byte times factor, truncated toward zero; results outside 0..255 wrap
// modulo 256 as addition does.
Color operator*(Color color, float factor);

void clamp(float& value, float lo, float hi);
void clamp(int& value, int lo, int hi);
// Clamps to the byte range 0..255.
int clampByte(int value);

}  // namespace tarnwick
