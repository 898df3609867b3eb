// FrameRange: the frame times of a range of the show, shared by render and
// export so that both draw the same frames for the same options.
#pragma once

#include <cstddef>
#include <vector>

namespace tarnwick {

// The frames at from + i / fps that come before to: the end is excluded, so
// ranges that meet end to end draw every frame once. A frame within a
// millionth of a frame of to counts as on it.
size_t rangeFrameCount(double from, double to, double fps);
std::vector<double> rangeFrameTimes(double from, double to, double fps);

}  // namespace tarnwick
