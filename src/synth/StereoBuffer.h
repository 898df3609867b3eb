// StereoBuffer: the two channels of audio that voices add into and effects
// process in place, as float samples nominally in [-1, 1].
#pragma once

#include <cstddef>
#include <vector>

namespace tarnwick::synth {

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    explicit StereoBuffer(size_t frames = 0) : left(frames), right(frames) {}
    size_t frames() const { return left.size(); }
};

}  // namespace tarnwick::synth
