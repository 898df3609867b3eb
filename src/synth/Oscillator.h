// Oscillator: the tone sources of every voice, band-limited so that high
// notes do not fold their upper partials back below the Nyquist frequency.
#pragma once

#include <cstdint>

namespace tarnwick::synth {

enum class Waveform { Sine, Saw, Square, Triangle, Noise };

// Exact enough for audio phase; the shared PI of the geometry code is
// deliberately coarse and must not be used here.
inline constexpr double TWO_PI = 6.283185307179586;

class Oscillator {
public:
    // phase in cycles [0, 1); seed only matters for noise. pulseWidth is the
    // high fraction of a square cycle, in (0, 1); every width averages zero.
    explicit Oscillator(Waveform waveform, float phase = 0.0f, float pulseWidth = 0.5f, uint32_t seed = 1);

    // One sample in [-1, 1]; increment is frequency / sample rate, below 0.5.
    float next(float increment);

private:
    float square(float increment) const;

    Waveform waveform_;
    float phase_;
    float pulseWidth_;
    // The triangle is the integral of the band-limited square, which keeps
    // it band-limited too.
    float integrator_ = -1.0f;
    uint32_t noiseState_;
};

}  // namespace tarnwick::synth
