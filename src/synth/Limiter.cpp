#include "synth/Limiter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace tarnwick::synth {

// The gain at frame n is the mean over the look-ahead of a release-smoothed
// running minimum of the gains each later frame needs. Every term of that
// mean covers frame n, so the mean never exceeds what n needs: the ceiling
// holds exactly, while the mean turns the gain down as a smooth ramp.
void applyLimiter(StereoBuffer& buffer, const LimiterSettings& settings, float sampleRate) {
    size_t frames = buffer.frames();
    size_t lookahead = std::max<size_t>(size_t(settings.lookaheadSeconds * sampleRate), 1);
    auto needed = [&](size_t index) {
        if (index >= frames) return 1.0f;
        float peak = std::max(std::fabs(buffer.left[index]), std::fabs(buffer.right[index]));
        return peak > settings.ceiling ? settings.ceiling / peak : 1.0f;
    };
    float release = std::exp(-1.0f / std::max(settings.releaseSeconds * sampleRate, 1.0f));
    // held[k] belongs to frame k - lookahead: it covers needs up to frame k.
    std::vector<float> held(frames + lookahead);
    std::deque<size_t> window;
    float smoothed = 1.0f;
    for (size_t k = 0; k < held.size(); ++k) {
        float need = needed(k);
        while (!window.empty() && needed(window.back()) >= need) window.pop_back();
        window.push_back(k);
        if (window.front() + lookahead < k) window.pop_front();
        float minimum = needed(window.front());
        smoothed = std::min(minimum, 1.0f - (1.0f - smoothed) * release);
        held[k] = smoothed;
    }
    double sum = 0.0;
    for (size_t k = 0; k < lookahead; ++k) sum += held[k];
    for (size_t index = 0; index < frames; ++index) {
        sum += held[index + lookahead];
        if (index > 0) sum -= held[index - 1];
        float gain = float(sum / double(lookahead + 1));
        // Rounding in the running sum could leave the gain a hair too high.
        gain = std::min(gain, needed(index));
        buffer.left[index] *= gain;
        buffer.right[index] *= gain;
    }
}

}  // namespace tarnwick::synth
