#include "app/offscreen/FrameRange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {

size_t rangeFrameCount(double from, double to, double fps) {
    double frames = std::ceil((to - from) * fps - 1e-6);
    if (!(frames > 0)) return 0;
    // A range of 1e300 seconds counts as more frames than anyone draws; the
    // conversion itself would be undefined.
    constexpr double MOST = double(std::numeric_limits<size_t>::max() / 2);
    return frames < MOST ? size_t(frames) : size_t(MOST);
}

int64_t firstFrameNumber(double from, double fps) {
    // Far enough from the end of int64_t that the range's numbers after it
    // still fit.
    constexpr size_t MOST = size_t(std::numeric_limits<int64_t>::max() / 2);
    return int64_t(std::min(rangeFrameCount(0, from, fps), MOST));
}

std::vector<double> rangeFrameTimes(double from, double to, double fps) {
    std::vector<double> times(rangeFrameCount(from, to, fps));
    for (size_t i = 0; i < times.size(); ++i) times[i] = from + double(i) / fps;
    return times;
}

}  // namespace tarnwick
