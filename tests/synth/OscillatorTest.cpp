// Band-limiting of the oscillators: a high note's partials above the
// Nyquist frequency must not fold back into the audible band.
#include "synth/Oscillator.h"

#include "SignalProbe.h"

#include <gtest/gtest.h>

namespace tarnwick::synth {
namespace {

constexpr double OSCILLATOR_RATE = 44100.0;

struct AliasCase {
    const char* name;
    Waveform waveform;
    // Whole hertz, so one second holds whole cycles of every partial and
    // every folded partial.
    int frequency;
    // The loudest folded partial below 15 kHz, relative to the fundamental.
    double maxAliasDb;
};

const AliasCase ALIAS_CASES[] = {
    {"saw_a6", Waveform::Saw, 1661, -38.0},
    {"saw_g7", Waveform::Saw, 3001, -33.0},
    {"square_g7", Waveform::Square, 3001, -38.0},
    {"triangle_g7", Waveform::Triangle, 3001, -48.0},
    {"sine_g7", Waveform::Sine, 3001, -80.0},
};

TEST(OscillatorAliasing, FoldedPartialsStayQuiet) {
    for (const AliasCase& c : ALIAS_CASES) {
        Oscillator oscillator(c.waveform);
        std::vector<float> samples(static_cast<size_t>(OSCILLATOR_RATE));
        for (float& sample : samples) sample = oscillator.next(float(c.frequency / OSCILLATOR_RATE));
        double fundamental = test::amplitudeAt(samples, c.frequency, OSCILLATOR_RATE);
        double loudest = 0.0;
        for (int harmonic = 2; harmonic * c.frequency < 20 * OSCILLATOR_RATE; ++harmonic) {
            int partial = harmonic * c.frequency;
            if (partial < OSCILLATOR_RATE / 2) continue;
            int rate = int(OSCILLATOR_RATE);
            int folded = std::abs(partial - rate * int(std::lround(double(partial) / rate)));
            if (folded > 15000 || folded % c.frequency == 0) continue;
            loudest = std::max(loudest, test::amplitudeAt(samples, folded, OSCILLATOR_RATE));
        }
        EXPECT_LT(test::toDb(loudest / fundamental), c.maxAliasDb) << c.name;
    }
}

}  // namespace
}  // namespace tarnwick::synth
