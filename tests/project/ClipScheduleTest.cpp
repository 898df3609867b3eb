/*
 * Covers the timeline helpers. frameTime turns seconds held as a double into a float cut to whole
 * milliseconds and clamped. activeClips picks at most one clip per track for a time.
 * applyLocalTime writes a clip's local time into its clock and local-time nodes. silentShowLength
 * gives the running time of a show without sound. The clips are owned by unique_ptr, and their raw
 * pointers are what the expected lists compare against.
 */
#include "project/ClipSchedule.h"

#include "core/FloatNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarnwick {
namespace {

std::unique_ptr<Clip> makeClip(float start, float end, float localOffset = 0, float timeScale = 1) {
    auto clip = std::make_unique<Clip>();
    clip->start = start;
    clip->end = end;
    clip->localOffset = localOffset;
    clip->timeScale = timeScale;
    return clip;
}

TEST(ClipSchedule, FrameTimeTruncatesToWholeMilliseconds) {
    // 12.3456 s is 12345.6 ms, which becomes 12.345. Rounding would give 12.346 here, and 0.001
    // for the next case instead of 0.
    EXPECT_FLOAT_EQ(frameTime(12.3456), 12.345f);
    EXPECT_FLOAT_EQ(frameTime(0.0009), 0.0f);
    EXPECT_FLOAT_EQ(frameTime(61.0), 61.0f);
}

// A time past what 32 bits of milliseconds hold stays past every show's end
// instead of wrapping round into it.
TEST(ClipSchedule, HugeFrameTimesSaturateInsteadOfWrapping) {
    // 2147483647 ms, the largest 32-bit count. 2^32 ms is 4294967.296 s, so the second case would
    // wrap to 3 s if it were not clamped. NaN gives 0.
    constexpr float LAST = 2147483.647f;
    struct Case {
        const char* name;
        double seconds;
        float time;
    };
    const Case cases[] = {
        {"just below the limit", 2147483.0, 2147483.0f},
        {"2^32 ms past 3 s", 4294970.296, LAST},
        {"far past", 1e15, LAST},
        {"beyond any count", 1e300, LAST},
        {"infinite", std::numeric_limits<double>::infinity(), LAST},
        {"not a number", std::nan(""), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(frameTime(c.seconds), c.time);
    }
}

TEST(ClipSchedule, ActiveClipsTakeTheFirstMatchPerTrack) {
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back(std::make_unique<Track>());
    tracks[0]->clips.push_back(makeClip(10, 20));
    tracks[0]->clips.push_back(makeClip(15, 30));
    tracks.push_back(std::make_unique<Track>());
    tracks[1]->clips.push_back(makeClip(0, 12));
    Clip* first = tracks[0]->clips[0].get();
    Clip* second = tracks[0]->clips[1].get();
    Clip* other = tracks[1]->clips[0].get();

    struct Case {
        float t;
        std::vector<Clip*> expected;
    };
    // Clips cover start up to but not including end. At 10 the first clip and the other track's
    // clip [0, 12) both match. At 15 the first clip wins over the overlapping second one. At 20
    // only the second remains. At 30 nothing is active.
    const Case cases[] = {
        {9.999f, {other}},
        {10.0f, {first, other}},
        {15.0f, {first}},
        {19.999f, {first}},
        {20.0f, {second}},
        {30.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // One entry per track with an active clip, in track order.
        EXPECT_EQ(activeClips(tracks, c.t), c.expected);
    }
}

TEST(ClipSchedule, LocalTimeReachesClocksAndLocalTimes) {
    struct Case {
        float start, localOffset, timeScale, t, expected;
    };
    // Local time is (t - start) / timeScale + localOffset. For example, (11 - 10) / 0.25 + 3 = 7,
    // (4 - 2) / 2 + 0 = 1, and 0.1 / 1 + 135.996 = 136.096.
    const Case cases[] = {
        {129.873f, 135.996f, 1.0f, 129.973f, 136.096f},
        {10.0f, 3.0f, 0.25f, 11.0f, 7.0f},
        {2.0f, 0.0f, 2.0f, 4.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto clip = makeClip(c.start, c.start + 100, c.localOffset, c.timeScale);
        FloatOperator clock;
        LocalTime localTime;
        clip->animationClocks.append(&clock);
        clip->localTimes.append(&localTime);
        applyLocalTime(*clip, c.t);
        EXPECT_NEAR(clock.getValue(), c.expected, 1e-4);
        EXPECT_NEAR(localTime.getValue(), c.expected, 1e-4);
    }
}

TEST(ClipSchedule, SilentShowsRunToTheLastClipEnd) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<float, float>>> tracks;
        double length;
    };
    // The longest end wins even when it is not on the last track. With no clips, or an end not
    // past 0, the length is 60. An end of 8000 is capped at 3600.
    const Case cases[] = {
        {"latest end on any track", {{{0, 10}, {10, 20}}, {{5, 42.5f}}, {{30, 35}}}, 42.5},
        {"empty timeline", {}, 60},
        {"only empty tracks", {{}}, 60},
        {"ends before the start", {{{-5, -1}}}, 60},
        {"beyond an hour", {{{0, 8000}}}, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Track>> tracks;
        for (const auto& clips : c.tracks) {
            tracks.push_back(std::make_unique<Track>());
            for (auto [start, end] : clips) tracks.back()->clips.push_back(makeClip(start, end));
        }
        // Compared exactly, since the expected lengths are exact in a double.
        EXPECT_EQ(silentShowLength(tracks), c.length);
    }
}

}  // namespace
}  // namespace tarnwick
