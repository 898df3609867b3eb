// The band levels the show's pictures follow: each kind of sound lights its
// own band and not the others, hits read as pulses, and the curve keys
// drawn from a series stay within their tolerance of it.
#include "synth/BandLevels.h"

#include "synth/Filter.h"
#include "synth/Oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tarnwick::synth {
namespace {

constexpr float BAND_RATE = 44100.0f;
// Twelve whole frames of the analysis.
constexpr double HIT_SECONDS = 0.48;

// Four seconds of one sound struck every HIT_SECONDS.
StereoBuffer hits(double (*sound)(double seconds, Oscillator& noise, Filter* highPass)) {
    StereoBuffer buffer(size_t(4 * BAND_RATE));
    Oscillator noise(Waveform::Noise);
    Filter highPass[4] = {Filter(FilterType::HighPass), Filter(FilterType::HighPass), Filter(FilterType::HighPass),
                          Filter(FilterType::HighPass)};
    for (Filter& stage : highPass) stage.setCutoff(9000.0f, 0.0f, BAND_RATE);
    for (size_t index = 0; index < buffer.frames(); ++index) {
        double seconds = double(index) / BAND_RATE;
        double t = std::fmod(seconds, HIT_SECONDS);
        // A two-millisecond fade in, so that no hit starts with a click.
        float sample = float(0.5 * std::min(t / 0.002, 1.0) * sound(t, noise, highPass));
        buffer.left[index] = sample;
        buffer.right[index] = sample;
    }
    return buffer;
}

double kick(double t, Oscillator&, Filter*) { return std::sin(TWO_PI * 55.0 * t) * std::exp(-t / 0.08); }

// Noise through a steep high-pass, as a hat is.
double hat(double t, Oscillator& noise, Filter* highPass) {
    float sample = noise.next(0.0f);
    for (int stage = 0; stage < 4; ++stage) sample = highPass[stage].process(sample);
    return 2.0 * sample * std::exp(-t / 0.03);
}

// C major around the middle of the keyboard.
double chord(double t, Oscillator&, Filter*) {
    return (std::sin(TWO_PI * 523.0 * t) + std::sin(TWO_PI * 659.0 * t) + std::sin(TWO_PI * 784.0 * t)) / 3.0 *
           std::exp(-t / 0.2);
}

float peak(const std::vector<float>& values) { return *std::max_element(values.begin(), values.end()); }

struct LightCase {
    const char* name;
    double (*sound)(double, Oscillator&, Filter*);
    // Which of low, mid and high the sound lights; the others stay dark.
    bool low, mid, high;
};

const LightCase LIGHT_CASES[] = {
    {"kick_lights_low", kick, true, false, false},
    {"chord_lights_mid", chord, false, true, false},
    {"hat_lights_high", hat, false, false, true},
};

TEST(BandLevels, EachSoundLightsItsOwnBand) {
    for (const LightCase& c : LIGHT_CASES) {
        BandLevels levels = analyseBands(hits(c.sound), BAND_RATE);
        ASSERT_EQ(levels.low.size(), size_t(4 * levels.framesPerSecond)) << c.name;
        const std::tuple<const char*, bool, const std::vector<float>*> bands[] = {
            {"low", c.low, &levels.low}, {"mid", c.mid, &levels.mid}, {"high", c.high, &levels.high}};
        for (const auto& [band, lit, values] : bands) {
            if (lit) {
                EXPECT_GT(peak(*values), 0.9f) << c.name << ", " << band;
            } else {
                // A struck sound spreads a little beyond its band (its onset
                // and decay are broadband), never as far as a lit meter.
                EXPECT_LT(peak(*values), 0.3f) << c.name << ", " << band;
            }
        }
        EXPECT_GT(peak(levels.whole), 0.9f) << c.name;
    }
}

// Every hit rises to its peak within two frames and has fallen well back
// before the next one.
TEST(BandLevels, HitsReadAsPulses) {
    BandLevels levels = analyseBands(hits(kick), BAND_RATE);
    size_t perHit = size_t(HIT_SECONDS * levels.framesPerSecond);
    for (size_t start = perHit; start + perHit <= levels.low.size(); start += perHit) {
        EXPECT_GT(std::max(levels.low[start], levels.low[start + 1]), 0.8f) << "hit at frame " << start;
        EXPECT_LT(levels.low[start + perHit - 1], 0.4f) << "before the hit after frame " << start;
    }
}

TEST(BandLevels, SilenceStaysAtZero) {
    BandLevels levels = analyseBands(StereoBuffer(size_t(BAND_RATE)), BAND_RATE);
    for (const std::vector<float>* band : {&levels.low, &levels.mid, &levels.high, &levels.whole}) {
        EXPECT_EQ(peak(*band), 0.0f);
    }
}

float interpolate(const std::vector<CurveKey>& keys, float time) {
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const CurveKey& key) { return t < key.time; });
    if (after == keys.end()) return keys.back().value;
    const CurveKey& before = *(after - 1);
    return before.value + (time - before.time) / (after->time - before.time) * (after->value - before.value);
}

struct CurveCase {
    const char* name;
    std::vector<float> values;
    size_t maxKeys;
};

std::vector<float> pulses() {
    std::vector<float> values;
    for (int frame = 0; frame < 200; ++frame) values.push_back(float(std::exp(-(frame % 12) / 4.0)));
    return values;
}

const float CURVE_TOLERANCE = 0.03f;

TEST(CurveKeys, StayWithinToleranceWithFewKeys) {
    const CurveCase cases[] = {
        {"single", {0.5f}, 1},
        {"ramp", {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 2},
        {"step", {0, 0, 0, 1, 1, 1}, 4},
        {"pulses", pulses(), 200 / 2},
    };
    for (const CurveCase& c : cases) {
        std::vector<CurveKey> keys = simplifyCurve(c.values, 25.0f, CURVE_TOLERANCE);
        ASSERT_FALSE(keys.empty()) << c.name;
        EXPECT_LE(keys.size(), c.maxKeys) << c.name;
        EXPECT_EQ(keys.front().time, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(keys.back().time, float(c.values.size() - 1) / 25.0f) << c.name;
        for (size_t frame = 0; frame < c.values.size(); ++frame) {
            EXPECT_NEAR(interpolate(keys, float(frame) / 25.0f), c.values[frame], CURVE_TOLERANCE + 1e-5f)
                << c.name << " frame " << frame;
        }
    }
}

}  // namespace
}  // namespace tarnwick::synth
