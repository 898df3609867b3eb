// Which clips of the timeline play at a given time, and the local time each
// of them gives to its receivers.
#pragma once

#include "core/Timeline.h"

#include <memory>
#include <vector>

namespace tarnwick {

// The show time of a music position: truncated to whole milliseconds, so
// time advances in steps of 1 ms whatever the frame rate. Positions past
// what 32 bits of milliseconds hold give the last time they hold.
float frameTime(double positionSeconds);

// The first clip of each track, in track order, with start <= t < end, t
// taken to the nearest millisecond.
std::vector<Clip*> activeClips(const std::vector<std::unique_ptr<Track>>& tracks, float t);

// The latest end of any clip, 0 for an empty timeline: where the show ends.
double timelineEnd(const std::vector<std::unique_ptr<Track>>& tracks);

// How long the show runs without music: the latest end of any clip, 60 s
// for an empty timeline (time to write one while watching), at most an hour.
double silentShowLength(const std::vector<std::unique_ptr<Track>>& tracks);

// local = (t - start) / timeScale + localOffset, pushed into the clip's
// animation clocks and then its LocalTime nodes.
void applyLocalTime(Clip& clip, float t);

}  // namespace tarnwick
