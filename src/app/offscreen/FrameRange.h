// FrameRange: the frame times of a range of the show, shared by render and
// export so that both draw the same frames for the same options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

// The frames at from + i / fps that come before to: the end is excluded, so
// ranges that meet end to end draw every frame once. A frame within a
// millionth of a frame of to counts as on it.
size_t rangeFrameCount(double from, double to, double fps);
std::vector<double> rangeFrameTimes(double from, double to, double fps);

// The number of the first frame of a range at from: its index in the show's
// frames at fps counted from 0, so ranges rendered in pieces number their
// frames as one range would (--from 10 --fps 25 starts at 250). A from
// between two frames counts as the later one, where a range that ends at
// from stops.
int64_t firstFrameNumber(double from, double fps);

}  // namespace tarnwick
