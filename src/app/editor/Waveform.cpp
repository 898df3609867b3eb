/*
 * Reduces interleaved 16-bit samples to one peak per bucket at construction, taking the absolute
 * value over 32768 across all channels, then answers peak queries over a time range by scanning
 * only the buckets it covers.
 */
#include "app/editor/Waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarnwick {

Waveform::Waveform(std::span<const int16_t> samples, int32_t channels, int32_t sampleRate) {
    if (channels <= 0 || sampleRate <= 0) return;
    const size_t frames = samples.size() / size_t(channels);
    // At 44100 Hz each bucket holds 441 frames; rounding the bucket count up keeps a short final
    // bucket.
    const size_t perBucket = std::max<size_t>(1, size_t(sampleRate / BUCKETS_PER_SECOND));
    peaks_.assign((frames + perBucket - 1) / perBucket, 0.0f);
    for (size_t frame = 0; frame < frames; ++frame) {
        float& peak = peaks_[frame / perBucket];
        for (int32_t c = 0; c < channels; ++c) {
            peak = std::max(peak, float(std::abs(int32_t(samples[frame * size_t(channels) + size_t(c)]))) / 32768.0f);
        }
    }
}

float Waveform::peak(double from, double to) const {
    if (peaks_.empty() || to < 0) return 0;
    // From 1.234 to 1.5 s this reads buckets 123 to 149, and the end is clipped to the bucket
    // count.
    const double first = std::max(0.0, std::floor(from * BUCKETS_PER_SECOND));
    const double last = std::min(double(peaks_.size()), std::ceil(to * BUCKETS_PER_SECOND));
    float loudest = 0;
    for (double i = first; i < last; ++i) loudest = std::max(loudest, peaks_[size_t(i)]);
    return loudest;
}

}  // namespace tarnwick
