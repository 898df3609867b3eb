// Delay: echoes that bounce between the two sides, each softer and darker
// than the one before.
#pragma once

#include "synth/StereoBuffer.h"

namespace tarnwick::synth {

struct DelaySettings {
    float seconds = 0.35f;
    // Level of each echo relative to the one before, below 1.
    float feedback = 0.35f;
    float mix = 0.3f;
};

void applyDelay(StereoBuffer& buffer, const DelaySettings& settings, float sampleRate);

}  // namespace tarnwick::synth
