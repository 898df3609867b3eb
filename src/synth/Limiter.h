// Limiter: the master stage that keeps every sample at or below a ceiling,
// looking ahead so that the gain is already down when a peak arrives.
#pragma once

#include "synth/StereoBuffer.h"

namespace tarnwick::synth {

struct LimiterSettings {
    // Linear peak ceiling, applied to both channels with one shared gain so
    // the stereo image does not move.
    float ceiling = 0.84f;
    float lookaheadSeconds = 0.005f;
    float releaseSeconds = 0.12f;
};

void applyLimiter(StereoBuffer& buffer, const LimiterSettings& settings, float sampleRate);

}  // namespace tarnwick::synth
