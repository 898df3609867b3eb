#include "synth/Oscillator.h"

#include <cmath>

namespace tarnwick::synth {
namespace {

// The polynomial band-limited step residual: subtracted around each jump of
// a naive waveform, it removes most of the energy that would alias.
float polyBlep(float phase, float increment) {
    if (phase < increment) {
        float t = phase / increment;
        return t + t - t * t - 1.0f;
    }
    if (phase > 1.0f - increment) {
        float t = (phase - 1.0f) / increment;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

}  // namespace

Oscillator::Oscillator(Waveform waveform, float phase, float pulseWidth, uint32_t seed)
    : waveform_(waveform), phase_(phase), pulseWidth_(pulseWidth), noiseState_(seed == 0 ? 1u : seed) {}

// A pulse that is high for a fraction w of its cycle averages 2w - 1, a DC
// offset that every note of a narrow pulse would push into the mix. It is
// taken off here, at its source, exactly: a high-pass would leave each note's
// first milliseconds offset (every note starts its filter afresh) and shift
// the phase of the lowest notes. The result is scaled back into [-1, 1].
float Oscillator::square(float increment) const {
    float value = phase_ < pulseWidth_ ? 1.0f : -1.0f;
    float fallPhase = phase_ - pulseWidth_;
    if (fallPhase < 0.0f) fallPhase += 1.0f;
    float mean = 2.0f * pulseWidth_ - 1.0f;
    return (value - mean + polyBlep(phase_, increment) - polyBlep(fallPhase, increment)) / (1.0f + std::fabs(mean));
}

float Oscillator::next(float increment) {
    float value = 0.0f;
    switch (waveform_) {
    case Waveform::Sine:
        value = float(std::sin(TWO_PI * phase_));
        break;
    case Waveform::Saw:
        value = 2.0f * phase_ - 1.0f - polyBlep(phase_, increment);
        break;
    case Waveform::Square:
        value = square(increment);
        break;
    case Waveform::Triangle:
        // Leaks a little so that rounding never accumulates into an offset.
        integrator_ = 0.9995f * integrator_ + 4.0f * increment * square(increment);
        value = integrator_;
        break;
    case Waveform::Noise:
        // xorshift32: cheap, and the same seed always gives the same noise.
        noiseState_ ^= noiseState_ << 13;
        noiseState_ ^= noiseState_ >> 17;
        noiseState_ ^= noiseState_ << 5;
        value = float(noiseState_) * (2.0f / 4294967296.0f) - 1.0f;
        break;
    }
    phase_ += increment;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    return value;
}

}  // namespace tarnwick::synth
