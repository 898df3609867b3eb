#include "app/offscreen/FrameRange.h"

#include <cmath>

namespace tarnwick {

size_t rangeFrameCount(double from, double to, double fps) {
    double frames = std::ceil((to - from) * fps - 1e-6);
    return frames > 0 ? size_t(frames) : 0;
}

std::vector<double> rangeFrameTimes(double from, double to, double fps) {
    std::vector<double> times(rangeFrameCount(from, to, fps));
    for (size_t i = 0; i < times.size(); ++i) times[i] = from + double(i) / fps;
    return times;
}

}  // namespace tarnwick
