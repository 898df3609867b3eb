// The master limiter: no sample above its ceiling whatever comes in, and a
// signal already below it passes untouched.
#include "synth/Limiter.h"

#include "synth/Oscillator.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnwick::synth {
namespace {

constexpr float LIMITER_RATE = 44100.0f;

struct LimiterCase {
    const char* name;
    // Sample value at frame index, the same on both channels unless the
    // case says otherwise.
    std::function<float(size_t)> left;
    std::function<float(size_t)> right;
    bool changed;
};

float sineAt(size_t index, float hz, float amplitude) {
    return amplitude * float(std::sin(TWO_PI * hz * double(index) / LIMITER_RATE));
}

const LimiterCase LIMITER_CASES[] = {
    {"loud_sine", [](size_t i) { return sineAt(i, 80.0f, 2.0f); }, [](size_t i) { return sineAt(i, 80.0f, 2.0f); },
     true},
    {"isolated_clicks", [](size_t i) { return i % 5000 == 0 ? 4.0f : 0.1f; }, [](size_t) { return 0.0f; }, true},
    {"right_only_bursts", [](size_t) { return 0.2f; },
     [](size_t i) { return (i / 3000) % 2 == 0 ? sineAt(i, 3000.0f, 3.0f) : 0.0f; }, true},
    {"quiet_sine", [](size_t i) { return sineAt(i, 440.0f, 0.5f); }, [](size_t i) { return sineAt(i, 440.0f, 0.5f); },
     false},
};

TEST(Limiter, HoldsTheCeiling) {
    LimiterSettings settings;
    for (const LimiterCase& c : LIMITER_CASES) {
        StereoBuffer buffer(44100);
        for (size_t index = 0; index < buffer.frames(); ++index) {
            buffer.left[index] = c.left(index);
            buffer.right[index] = c.right(index);
        }
        StereoBuffer original = buffer;
        applyLimiter(buffer, settings, LIMITER_RATE);
        float peak = 0.0f;
        for (size_t index = 0; index < buffer.frames(); ++index) {
            peak = std::max({peak, std::fabs(buffer.left[index]), std::fabs(buffer.right[index])});
        }
        EXPECT_LE(peak, settings.ceiling) << c.name;
        EXPECT_EQ(buffer.left != original.left || buffer.right != original.right, c.changed) << c.name;
    }
}

}  // namespace
}  // namespace tarnwick::synth
