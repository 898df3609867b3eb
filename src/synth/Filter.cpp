#include "synth/Filter.h"

#include "synth/Oscillator.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::synth {

Filter::Filter(FilterType type) : type_(type) {}

// The topology-preserving transform of the analogue state-variable filter:
// it stays stable and in tune while its cut-off moves every block.
void Filter::setCutoff(float cutoffHz, float resonance, float sampleRate) {
    float cutoff = std::clamp(cutoffHz, 20.0f, 0.45f * sampleRate);
    float g = float(std::tan(TWO_PI / 2.0 * cutoff / sampleRate));
    // sqrt(2) is the Butterworth damping; the floor keeps it from ringing
    // forever.
    damping_ = std::max(1.4142f * (1.0f - std::clamp(resonance, 0.0f, 1.0f)), 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + damping_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

float Filter::process(float input) {
    if (type_ == FilterType::None) return input;
    float v3 = input - state2_;
    float band = a1_ * state1_ + a2_ * v3;
    float low = state2_ + a2_ * state1_ + a3_ * v3;
    state1_ = 2.0f * band - state1_;
    state2_ = 2.0f * low - state2_;
    switch (type_) {
    case FilterType::LowPass:
        return low;
    case FilterType::HighPass:
        return input - damping_ * band - low;
    case FilterType::BandPass:
        return band;
    case FilterType::None:
        break;
    }
    return input;
}

}  // namespace tarnwick::synth
