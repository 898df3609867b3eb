/*
 * Converts between the text format's number spellings and stored values: fixed-point units of
 * 1/1024 become exact decimals and are read back by rounding, and 32-bit float bit patterns become
 * their shortest round-trip decimals and are read back.
 */
#include "authoring/SourceNumbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarnwick {

std::string formatFixed(int32_t units) {
    // The negation happens in 64 bits, so INT32_MIN also gets a magnitude.
    int64_t magnitude = units < 0 ? -int64_t(units) : int64_t(units);
    std::string text = units < 0 ? "-" : "";
    text += std::to_string(magnitude / 1024);
    int64_t fraction = magnitude % 1024;
    if (fraction == 0) return text;
    // fraction / 1024 = fraction * 5^10 / 10^10.
    char digits[11];
    // Leading zeros keep the ten places and trailing ones are trimmed below: 1536 units give 1 and
    // fraction 512, and 512 * 9765625 = 5000000000 trims to "5", so "1.5"; 1 unit gives
    // "0009765625", so "0.0009765625".
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(fraction * 9765625));
    std::string decimals(digits);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    return text + "." + decimals;
}

std::optional<int32_t> parseFixed(std::string_view literal) {
    std::string text(literal);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    // A decimal that is exactly k/1024 parses to that double exactly, so the
    // product is exact and rounding only affects values between two steps.
    double units = std::round(value * 1024.0);
    // The bound is checked on the double, so the cast below always fits.
    if (units < FIXED_MIN_UNITS || units > FIXED_MAX_UNITS) return std::nullopt;
    return int32_t(units);
}

std::string formatFloatBits(uint32_t bits) {
    float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) {
        char text[24];
        std::snprintf(text, sizeof text, "bits(0x%08x)", static_cast<unsigned>(bits));
        return text;
    }
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::optional<uint32_t> parseFloatBits(std::string_view literal) {
    float value = 0;
    const char* first = literal.data();
    // std::from_chars rejects a leading plus sign, so it is stepped over; a value outside the
    // float range comes back as an error code and yields nothing.
    if (!literal.empty() && literal.front() == '+') ++first;
    auto result = std::from_chars(first, literal.data() + literal.size(), value);
    if (result.ec != std::errc() || result.ptr != literal.data() + literal.size()) return std::nullopt;
    return std::bit_cast<uint32_t>(value);
}

}  // namespace tarnwick
