/*
 * Plays one note into a stereo buffer. It sets up several detuned, panned copies of one
 * oscillator, plus a noise source, two filters and two envelopes. It then walks the note frame by
 * frame from its start until the buffer ends or the released amplitude envelope finishes. Filter
 * cut-off and pitch bend are recomputed only once per control block. Each output frame is the
 * filtered mix scaled by envelope and velocity, added onto what the buffer already holds.
 */
#include "synth/Voice.h"

#include "synth/Envelope.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick::synth {
namespace {

// Cut-off and pitch move per block rather than per sample: the filter's
// coefficients cost a tangent, and at this rate the steps are inaudible.
constexpr int CONTROL_BLOCK = 16;
constexpr int MAX_UNISON = 16;

// Scrambles a seed with an index so that each unison copy, and the noise, of one note gets its own
// reproducible value.
uint32_t mixSeed(uint32_t seed, uint32_t index) {
    uint32_t x = seed * 0x9E3779B1u + index * 0x85EBCA77u + 1u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

struct UnisonVoice {
    Oscillator oscillator;
    float frequencyFactor;
    float leftGain;
    float rightGain;
};

}  // namespace

float midiToHz(float pitch) { return 440.0f * std::exp2((pitch - 69.0f) / 12.0f); }

void addVoice(const Patch& patch, const NoteEvent& note, float sampleRate, StereoBuffer& out) {
    int64_t frames = int64_t(out.frames());
    // A note starting at or past the buffer's end adds nothing.
    if (note.startFrame >= frames) return;
    // Out-of-range unison counts are clamped, so 0 still plays one copy and anything above
    // MAX_UNISON plays 16.
    int count = std::clamp(int(patch.unison), 1, MAX_UNISON);
    std::vector<UnisonVoice> voices;
    voices.reserve(size_t(count));
    for (int index = 0; index < count; ++index) {
        // Evenly spread from -1 to 1 over the copies, 0 for a single one.
        float position = count == 1 ? 0.0f : 2.0f * float(index) / float(count - 1) - 1.0f;
        uint32_t seed = mixSeed(note.seed, uint32_t(index));
        // seed >> 8 keeps 24 bits, and dividing by 2^24 gives a start phase in [0, 1); a lone copy
        // always starts at 0.
        float phase = count == 1 ? 0.0f : float(seed >> 8) / 16777216.0f;
        float pan = std::clamp(position * patch.spread, -1.0f, 1.0f);
        // Equal power, and each copy scaled so that unison keeps the level.
        float angle = float((pan + 1.0f) * TWO_PI / 8.0);
        // With 4 copies each is scaled by 0.5, so uncorrelated copies sum to roughly one copy's
        // power.
        float level = 1.0f / std::sqrt(float(count));
        voices.push_back({Oscillator(patch.waveform, phase, patch.pulseWidth, seed),
                          std::exp2(position * patch.detune / 24.0f), level * std::cos(angle) * 1.4142f,
                          level * std::sin(angle) * 1.4142f});
    }
    Oscillator noise(Waveform::Noise, 0.0f, 0.5f, mixSeed(note.seed, 0xBEEFu));
    Envelope amplitude({patch.attack, patch.decay, patch.sustain, patch.release}, sampleRate);
    // The sweep is never released below, so only its attack and decay towards a sustain of 0 shape
    // the cut-off.
    Envelope sweep({patch.filterAttack, patch.filterDecay, 0.0f, patch.filterDecay}, sampleRate);
    Filter filters[2] = {Filter(patch.filter), Filter(patch.filter)};
    float baseFrequency = midiToHz(note.pitch + 12.0f * patch.octave);
    // At least one frame, so the fmod below never divides by zero.
    float burstFrames = std::max(patch.burstGap * sampleRate, 1.0f);
    int bursts = std::max(int(patch.bursts), 1);

    float increment = baseFrequency / sampleRate;
    // The cut-off uses the sweep value from the previous frame; the first block sees 0.
    float sweepLevel = 0.0f;
    for (int64_t offset = 0; note.startFrame + offset < frames; ++offset) {
        // A gate of 0 releases on the very first frame.
        if (offset == note.gateFrames) amplitude.release();
        float time = float(offset) / sampleRate;
        if (offset % CONTROL_BLOCK == 0) {
            // Uses the absolute song frame, so the LFO keeps one phase across all notes.
            double songTime = double(note.startFrame + offset) / sampleRate;
            float lfo = float(std::sin(TWO_PI * patch.lfoRate * songTime));
            float cutoff = patch.cutoff + patch.filterEnv * sweepLevel + patch.lfoDepth * lfo;
            filters[0].setCutoff(cutoff, patch.resonance, sampleRate);
            filters[1].setCutoff(cutoff, patch.resonance, sampleRate);
            // The floor on pitchDecay keeps the division finite when it is 0.
            float bend = patch.pitchAmount * std::exp(-time / std::max(patch.pitchDecay, 1e-4f));
            // Capped at 0.45 cycles per frame, below the 0.5 of Nyquist; the same cap applies
            // again per detuned copy.
            increment = std::min(baseFrequency * std::exp2(bend / 12.0f) / sampleRate, 0.45f);
        }
        sweepLevel = sweep.next();
        float level = amplitude.next() * note.velocity;
        // Checked after next(), so the note can end only once the gate has passed and the release
        // has run out.
        if (offset >= note.gateFrames && amplitude.finished()) break;
        // Bursts cover only the first bursts − 1 gaps. For example, 3 bursts with burstFrames =
        // 2205 affect frames 0 to 4409, and each gap fades to e^−4 ≈ 0.018 by its end.
        if (bursts > 1 && float(offset) < burstFrames * float(bursts - 1)) {
            // Each burst restarts sharply and dies within its gap.
            level *= std::exp(-4.0f * std::fmod(float(offset), burstFrames) / burstFrames);
        }
        float left = 0.0f;
        float right = 0.0f;
        for (UnisonVoice& voice : voices) {
            float sample = voice.oscillator.next(std::min(increment * voice.frequencyFactor, 0.45f));
            left += sample * voice.leftGain;
            right += sample * voice.rightGain;
        }
        // One noise sample is added to both sides alike, so the hiss sits in the centre.
        float hiss = patch.noise > 0.0f ? patch.noise * noise.next(0.0f) : 0.0f;
        left = patch.tone * left + hiss;
        right = patch.tone * right + hiss;
        size_t at = size_t(note.startFrame + offset);
        // Each side has its own filter so that their states stay apart; the level is applied after
        // filtering.
        out.left[at] += level * filters[0].process(left);
        out.right[at] += level * filters[1].process(right);
    }
}

}  // namespace tarnwick::synth
