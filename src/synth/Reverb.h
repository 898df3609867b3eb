// Reverb: the classic eight parallel comb filters and four series all-pass
// filters per side (Schroeder-Moorer, as tuned in Freeverb), for a room.
#pragma once

#include "synth/StereoBuffer.h"

namespace tarnwick::synth {

struct ReverbSettings {
    // [0, 1]: longer tail.
    float roomSize = 0.8f;
    // [0, 1]: the tail loses treble faster.
    float damping = 0.4f;
};

// The reverberation of input alone, without the dry sound; a mix sends
// every channel's share into one input, so one room serves them all.
StereoBuffer reverberate(const StereoBuffer& input, const ReverbSettings& settings, float sampleRate);

}  // namespace tarnwick::synth
