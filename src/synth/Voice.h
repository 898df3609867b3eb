// Voice: plays one note of a patch (unison oscillators and noise through
// the filter, shaped by the envelopes) and adds it into a stereo buffer.
#pragma once

#include "synth/Patch.h"
#include "synth/StereoBuffer.h"

#include <cstdint>

namespace tarnwick::synth {

struct NoteEvent {
    int64_t startFrame = 0;
    // Frames until release; the tail after it rings on into the buffer.
    int64_t gateFrames = 0;
    // MIDI note number.
    float pitch = 60.0f;
    float velocity = 1.0f;
    // Decorrelates the unison phases and noise of notes that are otherwise
    // alike, and keeps them reproducible.
    uint32_t seed = 1;
};

// Adds the note (its tail cut at the buffer's end) into out; the patch's
// channel effects, gain and pan are not applied here.
void addVoice(const Patch& patch, const NoteEvent& note, float sampleRate, StereoBuffer& out);

float midiToHz(float pitch);

}  // namespace tarnwick::synth
