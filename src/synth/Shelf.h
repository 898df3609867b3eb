// Shelf: a high shelf for the master, lifting everything above a frequency
// by a fixed gain: the air a mix of mostly mid-range instruments lacks.
#pragma once

#include "synth/StereoBuffer.h"

namespace tarnwick::synth {

struct ShelfSettings {
    // Where the shelf is halfway up, in Hz.
    float frequency = 8000.0f;
    float gainDb = 0.0f;
};

void applyHighShelf(StereoBuffer& buffer, const ShelfSettings& settings, float sampleRate);

}  // namespace tarnwick::synth
