// Compressor: turns a signal down while a key signal is loud; keyed by the
// kick it makes pads and bass breathe around every beat (side-chain).
#pragma once

#include "synth/StereoBuffer.h"

namespace tarnwick::synth {

struct CompressorSettings {
    float thresholdDb = -30.0f;
    // dB of key above the threshold per dB of output above it.
    float ratio = 4.0f;
    float attackSeconds = 0.002f;
    float releaseSeconds = 0.15f;
};

// key is usually another channel; both must have the same length.
void applyCompressor(StereoBuffer& buffer, const StereoBuffer& key, const CompressorSettings& settings,
                     float sampleRate);

}  // namespace tarnwick::synth
