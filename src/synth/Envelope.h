// Envelope: the attack-decay-sustain-release curve that shapes a voice's
// loudness and its filter sweep.
#pragma once

namespace tarnwick::synth {

struct EnvelopeShape {
    // Seconds; the sustain is a level in [0, 1].
    float attack = 0.005f;
    float decay = 0.2f;
    float sustain = 0.7f;
    float release = 0.1f;
};

class Envelope {
public:
    Envelope(const EnvelopeShape& shape, float sampleRate);

    float next();
    // From now on the level falls towards zero over the release time.
    void release();
    // True once released and below hearing (-80 dB).
    bool finished() const;

private:
    enum class Stage { Attack, Decay, Release };

    Stage stage_ = Stage::Attack;
    float level_ = 0.0f;
    float attackStep_;
    float sustain_;
    float decayCoefficient_;
    float releaseCoefficient_;
};

}  // namespace tarnwick::synth
