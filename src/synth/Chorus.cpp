#include "synth/Chorus.h"

#include "synth/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick::synth {
namespace {

// Long enough to sit behind the dry sound as a second player, short enough
// not to be heard as an echo.
constexpr float CENTRE_DELAY_SECONDS = 0.012f;

void sway(std::vector<float>& channel, const ChorusSettings& settings, float sampleRate, double lfoPhase) {
    std::vector<float> dry = channel;
    for (size_t index = 0; index < channel.size(); ++index) {
        double lfo = std::sin(TWO_PI * (settings.rateHz * double(index) / sampleRate + lfoPhase));
        double delay = (CENTRE_DELAY_SECONDS + settings.depth * lfo) * sampleRate;
        double position = double(index) - delay;
        if (position < 0.0) continue;
        size_t whole = size_t(position);
        float fraction = float(position - double(whole));
        float delayed = dry[whole] + fraction * (dry[std::min(whole + 1, index)] - dry[whole]);
        channel[index] = dry[index] + 0.5f * settings.mix * (delayed - dry[index]);
    }
}

}  // namespace

void applyChorus(StereoBuffer& buffer, const ChorusSettings& settings, float sampleRate) {
    // A quarter cycle apart, so the two sides never sway together.
    sway(buffer.left, settings, sampleRate, 0.0);
    sway(buffer.right, settings, sampleRate, 0.25);
}

}  // namespace tarnwick::synth
