/*
 * Maps a playback position to the clips playing and the time each one sees. frameTime cuts the
 * position to whole milliseconds, and activeClips picks at most one clip per track at that time.
 * applyLocalTime writes the clip's local time into its gathered receivers. timelineEnd and
 * silentShowLength derive the show's length from the latest clip end.
 */
#include "project/ClipSchedule.h"

#include "core/FloatOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnwick {

float frameTime(double positionSeconds) {
    // The millisecond count saturates at the ends of its 32 bits: a time past
    // them (24 days) is still past the end of every show, and wrapping would
    // bring it back into the show.
    const double milliseconds = std::trunc(positionSeconds * 1000.0);
    constexpr double MOST = double(std::numeric_limits<int32_t>::max());
    constexpr double LEAST = double(std::numeric_limits<int32_t>::min());
    // A NaN position gives NaN, which clamp would pass through, so it plays as time zero.
    if (std::isnan(milliseconds)) return 0.0f;
    return float(std::clamp(milliseconds, LEAST, MOST) / 1000.0);
}

std::vector<Clip*> activeClips(const std::vector<std::unique_ptr<Track>>& tracks, float t) {
    double rounded = float(roundToInt(t * 1000.0f) / 1000.0);
    std::vector<Clip*> active;
    for (const auto& track : tracks) {
        for (const auto& clip : track->clips) {
            // The start is inclusive and the end exclusive. The break keeps only the first
            // matching clip of each track, in list order.
            if (double(clip->start) <= rounded && rounded < double(clip->end)) {
                active.push_back(clip.get());
                break;
            }
        }
    }
    return active;
}

double timelineEnd(const std::vector<std::unique_ptr<Track>>& tracks) {
    double end = 0;
    for (const auto& track : tracks) {
        for (const auto& clip : track->clips) end = std::max(end, double(clip->end));
    }
    return end;
}

double silentShowLength(const std::vector<std::unique_ptr<Track>>& tracks) {
    constexpr double EMPTY_TIMELINE_SECONDS = 60;
    constexpr double LONGEST_SECONDS = 3600;
    const double end = timelineEnd(tracks);
    // An empty timeline plays 60 seconds, and any other is capped at an hour.
    return end > 0 ? std::min(end, LONGEST_SECONDS) : EMPTY_TIMELINE_SECONDS;
}

void applyLocalTime(Clip& clip, float t) {
    float local = float((double(t) - clip.start) / clip.timeScale + clip.localOffset);
    for (FloatOperator* clock : clip.animationClocks) clock->setValue(local);
    for (FloatOperator* localTime : clip.localTimes) localTime->setValue(local);
}

}  // namespace tarnwick
