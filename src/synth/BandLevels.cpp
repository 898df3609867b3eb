#include "synth/BandLevels.h"

#include "synth/Filter.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::synth {
namespace {

// Three filters of a kind in a row: 36 dB an octave, so the kick's body
// stays out of the mid band and the lead's harmonics out of the high one.
class SteepFilter {
public:
    SteepFilter(FilterType type, float cutoff, float sampleRate) : stages_{Filter(type), Filter(type), Filter(type)} {
        for (Filter& stage : stages_) stage.setCutoff(cutoff, 0.0f, sampleRate);
    }
    float process(float input) {
        for (Filter& stage : stages_) input = stage.process(input);
        return input;
    }

private:
    Filter stages_[3];
};

// Root mean square a frame, from the sum of squares.
void rootMeanSquares(std::vector<float>& frames, size_t samplesPerFrame) {
    for (float& value : frames) value = std::sqrt(value / float(samplesPerFrame));
}

// The level that the loud share of frames lies at or below.
float loudLevel(const std::vector<float>& frames, float loudShare) {
    std::vector<float> sorted = frames;
    size_t at = std::min(size_t(loudShare * float(sorted.size())), sorted.size() - 1);
    std::nth_element(sorted.begin(), sorted.begin() + long(at), sorted.end());
    return sorted[at];
}

// Scaled so that loud reads 1, then a follower that rises fast and falls
// slowly, as a meter's needle does.
void follow(std::vector<float>& frames, float loud, const BandSettings& settings) {
    float attack = 1.0f - std::exp(-1.0f / (settings.attackSeconds * settings.framesPerSecond));
    float release = 1.0f - std::exp(-1.0f / (settings.releaseSeconds * settings.framesPerSecond));
    float level = 0.0f;
    for (float& value : frames) {
        float target = loud > 0.0f ? std::min(value / loud, 1.0f) : 0.0f;
        level += (target - level) * (target > level ? attack : release);
        value = level;
    }
}

}  // namespace

BandLevels analyseBands(const StereoBuffer& track, float sampleRate, const BandSettings& settings) {
    BandLevels levels;
    levels.framesPerSecond = settings.framesPerSecond;
    size_t samplesPerFrame = std::max<size_t>(size_t(std::lround(sampleRate / settings.framesPerSecond)), 1);
    size_t frames = (track.frames() + samplesPerFrame - 1) / samplesPerFrame;
    if (frames == 0) return levels;
    SteepFilter lowPass(FilterType::LowPass, LOW_BAND_TOP, sampleRate);
    SteepFilter midHighPass(FilterType::HighPass, MID_BAND_BOTTOM, sampleRate);
    SteepFilter midLowPass(FilterType::LowPass, MID_BAND_TOP, sampleRate);
    SteepFilter highPass(FilterType::HighPass, HIGH_BAND_BOTTOM, sampleRate);
    levels.low.resize(frames);
    levels.mid.resize(frames);
    levels.high.resize(frames);
    levels.whole.resize(frames);
    for (size_t index = 0; index < track.frames(); ++index) {
        float sample = 0.5f * (track.left[index] + track.right[index]);
        size_t frame = index / samplesPerFrame;
        float low = lowPass.process(sample);
        float mid = midLowPass.process(midHighPass.process(sample));
        float high = highPass.process(sample);
        levels.low[frame] += low * low;
        levels.mid[frame] += mid * mid;
        levels.high[frame] += high * high;
        levels.whole[frame] += sample * sample;
    }
    for (std::vector<float>* band : {&levels.low, &levels.mid, &levels.high, &levels.whole}) {
        rootMeanSquares(*band, samplesPerFrame);
    }
    // A band is scaled to its own loud level, so each meter uses its range,
    // but never by more than BAND_FLOOR_DB above the whole mix's: a band that
    // only leaks from its neighbours stays near 0 instead of lighting up.
    float wholeLoud = loudLevel(levels.whole, settings.loudShare);
    float floor = wholeLoud * std::pow(10.0f, BAND_FLOOR_DB / 20.0f);
    for (std::vector<float>* band : {&levels.low, &levels.mid, &levels.high}) {
        follow(*band, std::max(loudLevel(*band, settings.loudShare), floor), settings);
    }
    follow(levels.whole, wholeLoud, settings);
    return levels;
}

// Greedy: each line runs from the last key as far as it stays within
// tolerance of every value it passes, and the next key starts where it
// could go no further.
std::vector<CurveKey> simplifyCurve(const std::vector<float>& values, float framesPerSecond, float tolerance) {
    std::vector<CurveKey> keys;
    if (values.empty()) return keys;
    auto keyAt = [&](size_t frame) { return CurveKey{float(frame) / framesPerSecond, values[frame]}; };
    keys.push_back(keyAt(0));
    size_t anchor = 0;
    for (size_t end = 2; end < values.size(); ++end) {
        float slope = (values[end] - values[anchor]) / float(end - anchor);
        for (size_t frame = anchor + 1; frame < end; ++frame) {
            if (std::fabs(values[anchor] + slope * float(frame - anchor) - values[frame]) > tolerance) {
                anchor = end - 1;
                keys.push_back(keyAt(anchor));
                break;
            }
        }
    }
    if (values.size() > 1) keys.push_back(keyAt(values.size() - 1));
    return keys;
}

}  // namespace tarnwick::synth
