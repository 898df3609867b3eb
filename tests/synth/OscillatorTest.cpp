// Band-limiting of the oscillators: a high note's partials above the
// Nyquist frequency must not fold back into the audible band. And no
// oscillator adds a DC offset, whatever its pulse width.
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

struct PulseCase {
    const char* name;
    float pulseWidth;
    // Whole hertz dividing the rate, so the second holds whole cycles.
    int frequency;
};

const PulseCase PULSE_CASES[] = {
    {"narrow_low", 0.1f, 49},
    {"arp_width", 0.3f, 441},
    {"square", 0.5f, 441},
    {"wide_high", 0.75f, 2205},
};

TEST(OscillatorPulse, AveragesZeroAndStaysInRange) {
    for (const PulseCase& c : PULSE_CASES) {
        Oscillator oscillator(Waveform::Square, 0.0f, c.pulseWidth);
        double sum = 0.0;
        float lowest = 0.0f, highest = 0.0f;
        for (int index = 0; index < int(OSCILLATOR_RATE); ++index) {
            float sample = oscillator.next(float(c.frequency / OSCILLATOR_RATE));
            sum += sample;
            lowest = std::min(lowest, sample);
            highest = std::max(highest, sample);
        }
        EXPECT_NEAR(sum / OSCILLATOR_RATE, 0.0, 1e-3) << c.name;
        EXPECT_GE(lowest, -1.0001f) << c.name;
        EXPECT_LE(highest, 1.0001f) << c.name;
        // Its longer side still reaches full scale.
        EXPECT_GT(std::max(highest, -lowest), 0.99f) << c.name;
    }
}

}  // namespace
}  // namespace tarnwick::synth
