/*
 * Turns a stereo buffer down in place while a separate key is loud. One envelope follows the
 * louder key channel, and each dB it stands above the threshold is cut by the same gain on both
 * channels.
 */
#include "synth/Compressor.h"

#include "base/Assert.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::synth {

void applyCompressor(StereoBuffer& buffer, const StereoBuffer& key, const CompressorSettings& settings,
                     float sampleRate) {
    TARNWICK_ASSERT(buffer.frames() == key.frames(), "the key is not as long as the buffer");
    float attack = std::exp(-1.0f / std::max(settings.attackSeconds * sampleRate, 1.0f));
    float release = std::exp(-1.0f / std::max(settings.releaseSeconds * sampleRate, 1.0f));
    // Share of each over-threshold dB that is removed. With ratio 4 and 12 dB over, 0.75 × 12
    // gives a 9 dB cut, leaving 3 dB over. A ratio below 1 acts as 1 and cuts nothing.
    float slope = 1.0f - 1.0f / std::max(settings.ratio, 1.0f);
    float envelope = 0.0f;
    for (size_t index = 0; index < buffer.frames(); ++index) {
        float level = std::max(std::fabs(key.left[index]), std::fabs(key.right[index]));
        float coefficient = level > envelope ? attack : release;
        envelope = level + coefficient * (envelope - level);
        // The 1e-6 floor keeps log10 off zero during silence.
        float overDb = 20.0f * std::log10(std::max(envelope, 1e-6f)) - settings.thresholdDb;
        if (overDb <= 0.0f) continue;
        float gain = std::pow(10.0f, -overDb * slope / 20.0f);
        buffer.left[index] *= gain;
        buffer.right[index] *= gain;
    }
}

}  // namespace tarnwick::synth
