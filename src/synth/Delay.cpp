#include "synth/Delay.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick::synth {

void applyDelay(StereoBuffer& buffer, const DelaySettings& settings, float sampleRate) {
    size_t length = std::max<size_t>(size_t(std::lround(settings.seconds * sampleRate)), 1);
    std::vector<float> lineLeft(length), lineRight(length);
    float feedback = std::clamp(settings.feedback, 0.0f, 0.95f);
    // A one-pole low-pass in the loop: every echo loses some treble, as it
    // would in a room or on tape, which keeps long tails from turning harsh.
    float damping = 0.3f;
    float toneLeft = 0.0f, toneRight = 0.0f;
    size_t at = 0;
    for (size_t index = 0; index < buffer.frames(); ++index) {
        float echoLeft = lineLeft[at];
        float echoRight = lineRight[at];
        toneLeft += (1.0f - damping) * (echoLeft - toneLeft);
        toneRight += (1.0f - damping) * (echoRight - toneRight);
        // Ping-pong: the dry sound enters on the left, each echo crosses over.
        float mono = 0.5f * (buffer.left[index] + buffer.right[index]);
        lineLeft[at] = mono + feedback * toneRight;
        lineRight[at] = feedback * toneLeft;
        buffer.left[index] += settings.mix * echoLeft;
        buffer.right[index] += settings.mix * echoRight;
        at = at + 1 == length ? 0 : at + 1;
    }
}

}  // namespace tarnwick::synth
