// Measuring helpers shared by the synthesiser tests: the amplitude of one
// frequency in a signal, and levels in dB.
#pragma once

#include "synth/Oscillator.h"

#include <cmath>
#include <vector>

namespace tarnwick::synth::test {

// Amplitude of the sine at frequency in samples (Goertzel). Exact when the
// span holds a whole number of its cycles, as the tests arrange.
inline double amplitudeAt(const std::vector<float>& samples, double frequency, double sampleRate,
                          size_t begin = 0, size_t end = 0) {
    if (end == 0) end = samples.size();
    double coefficient = 2.0 * std::cos(TWO_PI * frequency / sampleRate);
    double previous = 0.0, beforePrevious = 0.0;
    for (size_t index = begin; index < end; ++index) {
        double current = samples[index] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(end - begin);
}

inline double toDb(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace tarnwick::synth::test
