#include "synth/Envelope.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::synth {
namespace {

// Per-sample factor of an exponential that falls to -80 dB (1e-4) in the
// given time, so that "decay 0.5" means gone in half a second, not one time
// constant.
float fallCoefficient(float seconds, float sampleRate) {
    return std::exp(std::log(1e-4f) / std::max(seconds * sampleRate, 1.0f));
}

}  // namespace

Envelope::Envelope(const EnvelopeShape& shape, float sampleRate)
    : attackStep_(1.0f / std::max(shape.attack * sampleRate, 1.0f)),
      sustain_(std::clamp(shape.sustain, 0.0f, 1.0f)),
      decayCoefficient_(fallCoefficient(shape.decay, sampleRate)),
      releaseCoefficient_(fallCoefficient(shape.release, sampleRate)) {}

float Envelope::next() {
    switch (stage_) {
    case Stage::Attack:
        level_ += attackStep_;
        if (level_ >= 1.0f) {
            level_ = 1.0f;
            stage_ = Stage::Decay;
        }
        break;
    case Stage::Decay:
        level_ = sustain_ + (level_ - sustain_) * decayCoefficient_;
        break;
    case Stage::Release:
        level_ *= releaseCoefficient_;
        break;
    }
    return level_;
}

void Envelope::release() { stage_ = Stage::Release; }

bool Envelope::finished() const { return stage_ == Stage::Release && level_ < 1e-4f; }

}  // namespace tarnwick::synth
