/*
 * Tests the text forms of numbers in show sources. Fixed-point values use 1024 units per whole
 * number and are printed exactly and read back; floats are printed as the shortest decimal that
 * reads back to the same bits.
 */
#include "authoring/SourceNumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>

namespace tarnwick {
namespace {

TEST(Numbers, FixedValuesPrintExactly) {
    struct Case {
        int32_t units;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {1024, "1"},
        {-512, "-0.5"},
        {1, "0.0009765625"},
        {-1, "-0.0009765625"},
        {3217, "3.1416015625"},
        {FIXED_MIN_UNITS, "-8192"},
        {FIXED_MAX_UNITS, "8191.9990234375"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatFixed(c.units), c.text);
        EXPECT_EQ(parseFixed(c.text), c.units);
    }
}

TEST(Numbers, EveryFixedValueReadsBackToItself) {
    // A stride through the whole range plus both ends and the steps near 0.
    for (int64_t units = FIXED_MIN_UNITS; units <= FIXED_MAX_UNITS; units += 997) {
        ASSERT_EQ(parseFixed(formatFixed(int32_t(units))), units);
    }
    for (int32_t units = -2048; units <= 2048; ++units) ASSERT_EQ(parseFixed(formatFixed(units)), units);
    EXPECT_EQ(parseFixed(formatFixed(FIXED_MAX_UNITS)), FIXED_MAX_UNITS);
}

TEST(Numbers, DecimalsRoundToTheNearestStepInsideTheRange) {
    // 0.1 is 102.4 units and rounds to 102, and -0.00048828125 is half a unit and rounds to -1.
    // 8191.9995 is 8388607.488 units, which is the top value, while 8192 is one past it.
    EXPECT_EQ(parseFixed("0.1"), 102);
    EXPECT_EQ(parseFixed("-0.00048828125"), -1);
    EXPECT_EQ(parseFixed("8191.9995"), FIXED_MAX_UNITS);
    EXPECT_EQ(parseFixed("8192"), std::nullopt);
    EXPECT_EQ(parseFixed("-8192.001"), std::nullopt);
    EXPECT_EQ(parseFixed("1e3"), 1024000);
}

TEST(Numbers, FloatsPrintInTheirShortestExactForm) {
    const float values[] = {0.0f, -0.0f, 0.1f, -1.5f, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 1e20f, 3.4028235e38f};
    for (float value : values) {
        uint32_t bits = std::bit_cast<uint32_t>(value);
        SCOPED_TRACE(formatFloatBits(bits));
        EXPECT_EQ(parseFloatBits(formatFloatBits(bits)), bits);
    }
    EXPECT_EQ(formatFloatBits(std::bit_cast<uint32_t>(0.1f)), "0.1");
    // A NaN with a payload and infinity have no decimal form here, so they print as their raw
    // bits.
    EXPECT_EQ(formatFloatBits(0x7fc00001), "bits(0x7fc00001)");
    EXPECT_EQ(formatFloatBits(std::bit_cast<uint32_t>(-INFINITY)), "bits(0xff800000)");
    EXPECT_EQ(parseFloatBits("1e39"), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
