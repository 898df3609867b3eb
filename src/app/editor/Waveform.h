// Waveform: the loudest sample of the music in each short stretch of it, for
// the timeline to draw the music under its grid without touching every
// sample each frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

class Waveform {
public:
    static constexpr int32_t BUCKETS_PER_SECOND = 100;

    Waveform() = default;
    // Interleaved 16-bit samples of channels at sampleRate.
    Waveform(std::span<const int16_t> samples, int32_t channels, int32_t sampleRate);

    // The loudest sample from from to to seconds, 0 to 1; 0 outside the music.
    float peak(double from, double to) const;
    bool empty() const { return peaks_.empty(); }

private:
    std::vector<float> peaks_;
};

}  // namespace tarnwick
