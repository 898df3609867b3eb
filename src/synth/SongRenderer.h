// SongRenderer: plays a whole score into 44.1 kHz stereo: every instrument
// on its own channel with its effects, mixed, brought to the score's
// loudness and limited. Channels render in parallel; the result does not
// depend on how many threads do it.
#pragma once

#include "synth/Score.h"
#include "synth/StereoBuffer.h"
#include "synth/Voice.h"

#include <vector>

namespace tarnwick::synth {

struct RenderSettings {
    float sampleRate = 44100.0f;
    // 0: one per processor.
    unsigned threads = 0;
    // Stop after this many bars (the tail still rings out); 0 renders all.
    int64_t bars = 0;
};

StereoBuffer renderScore(const Score& score, const RenderSettings& settings);

// The notes the song gives one instrument, in time order.
std::vector<NoteEvent> scheduleNotes(const Score& score, size_t instrument, float sampleRate, int64_t lastStep);

}  // namespace tarnwick::synth
