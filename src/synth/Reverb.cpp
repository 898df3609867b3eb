/*
 * Builds a room reverb from a stereo input by summing its two sides to one mono feed and sending
 * that feed through eight parallel comb filters and then four series all-pass filters for each
 * output side. The right side uses delays lengthened by STEREO_SPREAD. Delay lengths scale with
 * the sample rate. Each side builds its own filters, reads only the shared input and settings, and
 * writes its own output vector, so the two sides run on separate threads.
 */
#include "synth/Reverb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace tarnwick::synth {
namespace {

// Freeverb's delay lengths in samples at 44.1 kHz, mutually prime so the
// echoes never line up; the right side is longer by STEREO_SPREAD, which
// decorrelates the sides.
constexpr std::array<int, 8> COMB_LENGTHS = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> ALLPASS_LENGTHS = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;
constexpr float INPUT_GAIN = 0.015f;
constexpr float WET_SCALE = 3.0f;

// A feedback comb with a one-pole low-pass in its loop: stored_ smooths the delayed output, and
// higher damping keeps more of the old smoothed value, so treble fades from the tail faster.
class Comb {
public:
    explicit Comb(size_t length) : line_(length) {}
    float process(float input, float feedback, float damping) {
        float output = line_[at_];
        // With damping 0, stored_ is just the delayed sample and the loop is a plain comb.
        stored_ = output * (1.0f - damping) + stored_ * damping;
        line_[at_] = input + stored_ * feedback;
        // Circular index, so the delay is line_.size() samples.
        at_ = at_ + 1 == line_.size() ? 0 : at_ + 1;
        return output;
    }

private:
    std::vector<float> line_;
    size_t at_ = 0;
    float stored_ = 0.0f;
};

class AllPass {
public:
    explicit AllPass(size_t length) : line_(length) {}
    float process(float input) {
        float delayed = line_[at_];
        // Fixed feedback of 0.5; returning delayed minus input keeps the filter's magnitude flat
        // while it smears the phase.
        line_[at_] = input + delayed * 0.5f;
        at_ = at_ + 1 == line_.size() ? 0 : at_ + 1;
        return delayed - input;
    }

private:
    std::vector<float> line_;
    size_t at_ = 0;
};

void reverberateSide(const StereoBuffer& input, std::vector<float>& wet, const ReverbSettings& settings,
                     float sampleRate, int spread) {
    // At 48 kHz the scale is about 1.0884, so the first left comb becomes round(1116 × 1.0884) =
    // 1215 samples and the right one round(1139 × 1.0884) = 1240.
    float scale = sampleRate / 44100.0f;
    std::vector<Comb> combs;
    for (int length : COMB_LENGTHS) combs.emplace_back(size_t(std::lround(float(length + spread) * scale)));
    std::vector<AllPass> allPasses;
    for (int length : ALLPASS_LENGTHS) allPasses.emplace_back(size_t(std::lround(float(length + spread) * scale)));
    // Feedback spans 0.7 to 0.98; the default roomSize of 0.8 gives 0.924, and damping 0.4 gives
    // 0.16.
    float feedback = 0.7f + 0.28f * std::clamp(settings.roomSize, 0.0f, 1.0f);
    float damping = 0.4f * std::clamp(settings.damping, 0.0f, 1.0f);
    for (size_t index = 0; index < input.frames(); ++index) {
        float in = (input.left[index] + input.right[index]) * INPUT_GAIN;
        float out = 0.0f;
        for (Comb& comb : combs) out += comb.process(in, feedback, damping);
        for (AllPass& allPass : allPasses) out = allPass.process(out);
        wet[index] = out * WET_SCALE;
    }
}

}  // namespace

StereoBuffer reverberate(const StereoBuffer& input, const ReverbSettings& settings, float sampleRate) {
    StereoBuffer wet(input.frames());
    // The sides share nothing, so they run at once.
    std::thread right([&] { reverberateSide(input, wet.right, settings, sampleRate, STEREO_SPREAD); });
    reverberateSide(input, wet.left, settings, sampleRate, 0);
    right.join();
    return wet;
}

}  // namespace tarnwick::synth
