// Filter: the resonant two-pole state-variable filter of every voice, whose
// cut-off the envelopes and LFOs sweep while it runs.
#pragma once

namespace tarnwick::synth {

enum class FilterType { None, LowPass, HighPass, BandPass };

// Beyond the cut-off a low-pass or high-pass falls by this much per octave.
inline constexpr float FILTER_SLOPE_DB_PER_OCTAVE = 12.0f;

class Filter {
public:
    explicit Filter(FilterType type = FilterType::None);

    // resonance in [0, 1): 0 is the flat Butterworth response, towards 1 the
    // peak at the cut-off rises. Cheap to call per block, not per sample.
    void setCutoff(float cutoffHz, float resonance, float sampleRate);
    float process(float input);

private:
    FilterType type_;
    float a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f, damping_ = 1.4142f;
    float state1_ = 0.0f, state2_ = 0.0f;
};

}  // namespace tarnwick::synth
