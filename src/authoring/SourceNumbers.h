// Number spellings of the text format: fixed-point values printed exactly
// and read back to the same units, and 32-bit floats by their shortest form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The range of the stream's 3-byte fixed point, in units of 1/1024.
inline constexpr int32_t FIXED_MIN_UNITS = -(1 << 23);
inline constexpr int32_t FIXED_MAX_UNITS = (1 << 23) - 1;

// units / 1024 as a short exact decimal: every such value has at most ten
// decimals (0.0009765625), so no digit is ever rounded.
std::string formatFixed(int32_t units);
// A decimal literal to the nearest fixed-point units (halves away from
// zero), or nothing when it lies outside what a fixed can hold.
std::optional<int32_t> parseFixed(std::string_view literal);

// The shortest decimal that reads back to exactly these float bits; NaNs and
// infinities, which have none, as bits(0x...).
std::string formatFloatBits(uint32_t bits);
// A decimal literal to the nearest float's bits, or nothing when it is out
// of the float range.
std::optional<uint32_t> parseFloatBits(std::string_view literal);

}  // namespace tarnwick
