#include "project/ClipSchedule.h"

#include "core/FloatOperator.h"

#include <algorithm>
#include <cstdint>

namespace tarnwick {

float frameTime(double positionSeconds) {
    // Through a 64-bit integer of which the low 32 bits are used, as the
    // millisecond counter always was.
    int32_t milliseconds = int32_t(uint32_t(int64_t(positionSeconds * 1000.0)));
    return float(milliseconds / 1000.0);
}

std::vector<Clip*> activeClips(const std::vector<std::unique_ptr<Track>>& tracks, float t) {
    double rounded = float(roundToInt(t * 1000.0f) / 1000.0);
    std::vector<Clip*> active;
    for (const auto& track : tracks) {
        for (const auto& clip : track->clips) {
            if (double(clip->start) <= rounded && rounded < double(clip->end)) {
                active.push_back(clip.get());
                break;
            }
        }
    }
    return active;
}

double silentShowLength(const std::vector<std::unique_ptr<Track>>& tracks) {
    constexpr double EMPTY_TIMELINE_SECONDS = 60;
    constexpr double LONGEST_SECONDS = 3600;
    double end = 0;
    for (const auto& track : tracks) {
        for (const auto& clip : track->clips) end = std::max(end, double(clip->end));
    }
    return end > 0 ? std::min(end, LONGEST_SECONDS) : EMPTY_TIMELINE_SECONDS;
}

void applyLocalTime(Clip& clip, float t) {
    float local = float((double(t) - clip.start) / clip.timeScale + clip.localOffset);
    for (FloatOperator* clock : clip.animationClocks) clock->setValue(local);
    for (FloatOperator* localTime : clip.localTimes) localTime->setValue(local);
}

}  // namespace tarnwick
