// The show's instruments measured one note at a time: drums whose pitch
// and spectrum are where their kind needs them.
#include "synth/SongRenderer.h"

#include "ShowScore.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick::synth {
namespace {

constexpr float INSTRUMENT_RATE = 44100.0f;

StereoBuffer playNote(const Patch& patch, float pitch, float seconds) {
    StereoBuffer buffer(size_t(seconds * INSTRUMENT_RATE));
    addVoice(patch, {0, int64_t(0.1f * INSTRUMENT_RATE), pitch, 1.0f, 1}, INSTRUMENT_RATE, buffer);
    return buffer;
}

// Frequency from the first to the last rising zero crossing between two
// times, each crossing placed between its samples.
double crossingFrequency(const std::vector<float>& samples, double from, double to) {
    int crossings = 0;
    double first = 0.0, last = 0.0;
    for (size_t index = size_t(from * INSTRUMENT_RATE) + 1; index < size_t(to * INSTRUMENT_RATE); ++index) {
        if (samples[index - 1] < 0.0f && samples[index] >= 0.0f) {
            double at = double(index - 1) + samples[index - 1] / (samples[index - 1] - samples[index]);
            if (crossings++ == 0) first = at;
            last = at;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * INSTRUMENT_RATE / (last - first);
}

TEST(ShowInstruments, KickFundamentalFalls) {
    const Instrument* kick = test::findInstrument(test::showScore(), "kick");
    ASSERT_TRUE(kick);
    StereoBuffer hit = playNote(kick->patch, kick->patch.root, 0.4f);
    double attack = crossingFrequency(hit.left, 0.0, 0.02);
    double body = crossingFrequency(hit.left, 0.02, 0.06);
    double tail = crossingFrequency(hit.left, 0.06, 0.14);
    EXPECT_GT(attack, 1.5 * body);
    EXPECT_GT(body, 1.2 * tail);
    // It falls towards its root note, and a little above it stops.
    EXPECT_GT(tail, midiToHz(kick->patch.root));
    EXPECT_LT(tail, 1.3 * midiToHz(kick->patch.root));
}

struct BandCase {
    const char* instrument;
    // MIDI note played.
    float pitch;
    // Most of the energy of a hit lies on this side of the split frequency.
    double splitHz;
    bool above;
};

const BandCase BAND_CASES[] = {
    {"kick", 33.0f, 300.0, false},
    {"bass", 33.0f, 500.0, false},
    {"hat", 60.0f, 5000.0, true},
    {"openhat", 60.0f, 4000.0, true},
    {"crash", 60.0f, 3000.0, true},
};

// Share of the energy below splitHz: a Butterworth low-pass run forward and
// back, so that its phase does not move energy in time.
double shareBelow(const std::vector<float>& samples, double splitHz) {
    std::vector<float> low = samples;
    for (int pass = 0; pass < 2; ++pass) {
        Filter filter(FilterType::LowPass);
        filter.setCutoff(float(splitHz), 0.0f, INSTRUMENT_RATE);
        for (float& sample : low) sample = filter.process(sample);
        std::reverse(low.begin(), low.end());
    }
    double lowEnergy = 0.0, total = 0.0;
    for (size_t index = 0; index < samples.size(); ++index) {
        lowEnergy += double(low[index]) * low[index];
        total += double(samples[index]) * samples[index];
    }
    return lowEnergy / total;
}

TEST(ShowInstruments, EnergyInTheirBand) {
    for (const BandCase& c : BAND_CASES) {
        const Instrument* instrument = test::findInstrument(test::showScore(), c.instrument);
        ASSERT_TRUE(instrument) << c.instrument;
        StereoBuffer hit = playNote(instrument->patch, c.pitch, 0.5f);
        double below = shareBelow(hit.left, c.splitHz);
        if (c.above) {
            EXPECT_LT(below, 0.2) << c.instrument;
        } else {
            EXPECT_GT(below, 0.8) << c.instrument;
        }
    }
}

}  // namespace
}  // namespace tarnwick::synth
