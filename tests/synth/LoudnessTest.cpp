// The loudness meter against signals whose loudness and true peak are known
// (the EBU Tech 3341 sine cases and their arithmetic).
#include "synth/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick::synth {
namespace {

constexpr float METER_RATE = 48000.0f;

struct Segment {
    double seconds;
    // Peak level of a 1 kHz sine; the left or right is silent when muted.
    double dbfs;
    bool leftMuted = false;
};

struct LoudnessCase {
    const char* name;
    std::vector<Segment> segments;
    double expectedLufs;
};

StereoBuffer sineSegments(const std::vector<Segment>& segments, float sampleRate) {
    StereoBuffer buffer;
    for (const Segment& segment : segments) {
        double amplitude = std::pow(10.0, segment.dbfs / 20.0);
        for (size_t index = 0; index < size_t(segment.seconds * sampleRate); ++index) {
            float value = float(amplitude * std::sin(TWO_PI * 1000.0 * double(buffer.frames()) / sampleRate));
            buffer.left.push_back(segment.leftMuted ? 0.0f : value);
            buffer.right.push_back(value);
        }
    }
    return buffer;
}

// A 1 kHz sine at -23 dBFS on both channels reads -23 LUFS: K-weighting's
// +0.691 dB at 1 kHz cancels the formula's offset and two channels add
// +3.01 dB to the sine's mean square of -3.01 dB. One channel alone reads
// 3.01 dB less.
const LoudnessCase LOUDNESS_CASES[] = {
    {"stereo_sine_minus_23", {{20.0, -23.0}}, -23.0},
    {"stereo_sine_minus_33", {{20.0, -33.0}}, -33.0},
    {"one_channel_sine_minus_20", {{20.0, -20.0, true}}, -23.01},
    // Quieter passages 20 LU down fall under the relative gate.
    {"relative_gate_ignores_quiet_ends", {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, -23.0},
    // Near silence falls under the absolute gate of -70 LUFS.
    {"absolute_gate_ignores_silence", {{10.0, -80.0}, {20.0, -23.0}, {10.0, -80.0}}, -23.0},
};

TEST(Loudness, KnownSignals) {
    for (const LoudnessCase& c : LOUDNESS_CASES) {
        EXPECT_NEAR(integratedLoudness(sineSegments(c.segments, METER_RATE), METER_RATE), c.expectedLufs, 0.1)
            << c.name;
    }
}

TEST(Loudness, SilenceHasNoLoudness) {
    EXPECT_TRUE(std::isinf(integratedLoudness(StereoBuffer(48000), METER_RATE)));
}

struct PeakCase {
    const char* name;
    // A sine of amplitude 0.5 at frequency, phase in cycles.
    double frequency;
    double phase;
    double expectedSamplePeakDb;
};

// Sampled an eighth of a cycle off its crests, a sine at a quarter of the
// sample rate shows only 0.707 of its amplitude on the samples (-3 dB); its
// true peak is still the amplitude, -6.02 dBTP.
const PeakCase PEAK_CASES[] = {
    {"between_samples", 12000.0, 0.125, -9.03},
    {"on_samples", 12000.0, 0.0, -6.02},
    {"low_tone", 997.0, 0.3, -6.02},
};

TEST(Loudness, TruePeakFindsPeaksBetweenSamples) {
    for (const PeakCase& c : PEAK_CASES) {
        StereoBuffer buffer(48000);
        for (size_t index = 0; index < buffer.frames(); ++index) {
            double cycles = c.frequency * double(index) / METER_RATE + c.phase;
            // Faded in and out, as music starts and ends, since a sine cut off
            // mid-cycle really does overshoot between samples.
            double fade = std::min({1.0, double(index) / 480.0, double(buffer.frames() - index) / 480.0});
            buffer.left[index] = buffer.right[index] = float(0.5 * fade * std::cos(TWO_PI * cycles));
        }
        EXPECT_NEAR(samplePeakDb(buffer), c.expectedSamplePeakDb, 0.05) << c.name;
        EXPECT_NEAR(truePeakDb(buffer), -6.02, 0.2) << c.name;
    }
}

}  // namespace
}  // namespace tarnwick::synth
