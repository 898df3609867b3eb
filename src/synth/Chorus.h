// Chorus: two slowly swaying delay taps, one per side, that thicken a sound
// and widen it into stereo.
#pragma once

#include "synth/StereoBuffer.h"

namespace tarnwick::synth {

struct ChorusSettings {
    // 1 is equal parts of dry and swaying sound.
    float mix = 0.5f;
    float rateHz = 0.6f;
    // Seconds of sway around the centre delay.
    float depth = 0.004f;
};

void applyChorus(StereoBuffer& buffer, const ChorusSettings& settings, float sampleRate);

}  // namespace tarnwick::synth
