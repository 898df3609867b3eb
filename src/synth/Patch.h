// Patch: every parameter of one instrument, voice and channel effects alike,
// declared once so that the score reader and the renderer agree on them.
#pragma once

#include "synth/Filter.h"
#include "synth/Oscillator.h"

#include <string>

namespace tarnwick::synth {

// X(name, default): the numeric parameters, written in a score exactly as
// named here. Times are seconds unless said otherwise, levels are linear,
// gains are dB.
#define TARNWICK_PATCH_NUMBERS(X)                                                  \
    /* The note a drum hit ("x") plays, as a MIDI number. */                       \
    X(root, 60.0f)                                                                 \
    X(pulseWidth, 0.5f)                                                            \
    /* Detuned copies of the oscillator, spread over detune semitones in all  */   \
    /* and across spread of the stereo field (0 centre, 1 hard left/right). */     \
    X(unison, 1.0f)                                                                \
    X(detune, 0.0f)                                                                \
    X(spread, 0.0f)                                                                \
    X(octave, 0.0f)                                                                \
    X(tone, 1.0f)                                                                  \
    X(noise, 0.0f)                                                                 \
    X(attack, 0.005f)                                                              \
    X(decay, 0.2f)                                                                 \
    X(sustain, 0.7f)                                                               \
    X(release, 0.1f)                                                               \
    /* A pitch drop from pitchAmount semitones above the note, falling with  */   \
    /* time constant pitchDecay: the body of a kick or a tom. */                   \
    X(pitchAmount, 0.0f)                                                           \
    X(pitchDecay, 0.05f)                                                           \
    X(cutoff, 20000.0f)                                                            \
    X(resonance, 0.0f)                                                             \
    /* Hz added to the cut-off at the peak of the filter's own attack-decay. */   \
    X(filterEnv, 0.0f)                                                             \
    X(filterAttack, 0.001f)                                                        \
    X(filterDecay, 0.3f)                                                           \
    /* A sine LFO in song time on the cut-off, depth in Hz. */                     \
    X(lfoRate, 0.0f)                                                               \
    X(lfoDepth, 0.0f)                                                              \
    /* Retriggered noise bursts at the start of a hit, as in a clap. */            \
    X(bursts, 1.0f)                                                                \
    X(burstGap, 0.01f)                                                             \
    X(gain, 0.0f)                                                                  \
    X(pan, 0.0f)                                                                   \
    X(chorus, 0.0f)                                                                \
    X(chorusRate, 0.6f)                                                            \
    X(chorusDepth, 0.004f)                                                         \
    /* delayTime counts sixteenth notes, so echoes stay on the grid. */            \
    X(delayTime, 3.0f)                                                             \
    X(delayFeedback, 0.35f)                                                        \
    X(delayMix, 0.0f)                                                              \
    /* The share sent to the room that all instruments play in. */               \
    X(reverbSend, 0.0f)                                                            \
    /* Side-chain compression keyed by the channel named in duck. */               \
    X(duckThreshold, -30.0f)                                                       \
    X(duckRatio, 4.0f)                                                             \
    X(duckRelease, 0.15f)

struct Patch {
    Waveform waveform = Waveform::Saw;
    FilterType filter = FilterType::None;
    // The instrument whose signal drives this one's side-chain compressor;
    // empty for none.
    std::string duck;
#define TARNWICK_PATCH_FIELD(name, value) float name = value;
    TARNWICK_PATCH_NUMBERS(TARNWICK_PATCH_FIELD)
#undef TARNWICK_PATCH_FIELD
};

}  // namespace tarnwick::synth
