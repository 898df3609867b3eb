#include "base/HashNoise.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(NoiseHash, MatchesHandComputedValues) {
    struct Case {
        const char* name;
        int32_t n;
        int32_t expected;
    };
    const Case cases[] = {
        {"zero", 0, 1376312589},
        {"one", 1, 1316808037},
        {"minus one", -1, 107238581},
        {"137", 137, 1080803989},
        // The shift drops the top bits, so both ends wrap onto small inputs.
        {"largest", 2147483647, 107238581},
        {"smallest", -2147483647 - 1, 1376312589},
        // The input whose hash comes closest to 2^30: 2^30 - 7.
        {"nearest to 2^30", 14439996, 1073741817},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hashNoise(c.n), c.expected);
    }
}

}  // namespace
}  // namespace tarnwick
