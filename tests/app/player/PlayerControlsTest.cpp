/*
 * Drives PlayerControls against a silent 60 s music clock whose time moves only when the test
 * moves it. Sessions are tables of Step: play adds the step's elapsed time, presses its key, runs
 * update, then checks the position, pause state, readout flag and loop range. Further tests check
 * the keys that return a PlayerRequest and seeking to a time given in seconds.
 */
#include "app/player/PlayerControls.h"

#include "platform/audio/Music.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// One step of a session: time passes, a key may be pressed, the frame's
// update runs; then the clock must be where the step says.
struct Step {
    const char* name;
    // Milliseconds added to the fake time before the key; 0 makes the key act at the position the
    // previous step left.
    int32_t elapsedMs;
    std::optional<KeyPress> key;
    int32_t positionMs;
    // Defaults let most rows give only name, time, key and expected position.
    bool paused = false;
    bool readout = false;
    // Start and end of the loop range in milliseconds, when one is set.
    std::optional<std::pair<int32_t, int32_t>> loopMs = std::nullopt;
};

// The second flag is shift and the third marks a held key; in the tables below, held presses
// repeat seeks and frame steps but toggle nothing.
KeyPress key(Key k) { return {k, false, false}; }
KeyPress shifted(Key k) { return {k, true, false}; }
KeyPress held(Key k) { return {k, false, true}; }

// Plays the steps on a 60 s silent track whose time moves only by hand.
void play(const std::vector<Step>& steps) {
    // Time starts at 1 s, not 0: positions count from start(), so after 2500 ms the position reads
    // 2500.
    nanoseconds now{1'000'000'000};
    // The clock reads now by reference, so each read sees the time added by the loop.
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(60.0, [&now] { return now; });
    music->start();
    PlayerControls controls(*music);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        now += milliseconds(step.elapsedMs);
        // The key goes in before update, so an effect update applies, such as a just-closed loop
        // range sending the position back to its start, shows in the same step.
        if (step.key) controls.press(*step.key);
        controls.update();
        EXPECT_EQ(music->positionMilliseconds(), step.positionMs);
        EXPECT_EQ(music->paused(), step.paused);
        // Stays true in every step: seeking clamps to the last frame and never ends the show.
        EXPECT_TRUE(music->isActive());
        EXPECT_EQ(controls.readoutShown(), step.readout);
        std::optional<LoopRange> loop = controls.loop();
        ASSERT_EQ(loop.has_value(), step.loopMs.has_value());
        if (loop) {
            // Loop bounds are byte positions; bytesToSeconds times 1000 gives milliseconds, so a
            // start set at 2 s compares as 2000.
            EXPECT_EQ(music->bytesToSeconds(loop->start) * 1000, step.loopMs->first);
            EXPECT_EQ(music->bytesToSeconds(loop->end) * 1000, step.loopMs->second);
        }
    }
}

// Right and Left move 1 s, and 10 s with shift, clamped to the track: 2500 goes to 3500, 13500,
// 12500 and 2500, then to 0 rather than -7500.
TEST(PlayerControls, SeekingPausingAndTheReadout) {
    play({
        {"plays on", 2500, std::nullopt, 2500},
        {"right", 0, key(Key::Right), 3500},
        {"shift right", 0, shifted(Key::Right), 13500},
        {"left", 0, key(Key::Left), 12500},
        {"shift left", 0, shifted(Key::Left), 2500},
        {"no further back than the start", 0, shifted(Key::Left), 0},
        {"plays from there", 1000, std::nullopt, 1000},
        {"space pauses", 0, key(Key::Space), 1000, true},
        {"paused time stands", 5000, std::nullopt, 1000, true},
        {"seeking while paused", 0, key(Key::Right), 2000, true},
        {"held keys repeat seeks", 0, held(Key::Right), 3000, true},
        {"but not toggles", 0, held(Key::Space), 3000, true},
        {"space resumes where it stood", 500, key(Key::Space), 3000},
        {"and time moves again", 500, std::nullopt, 3500},
        {"home", 0, key(Key::Home), 0},
        {"near the end", 55000, std::nullopt, 55000},
        // The last frame, 59.99998 s: seeking never ends the show.
        {"no further than the last frame", 0, shifted(Key::Right), 59999},
        {"i shows the readout", 0, key(Key::I), 59999, false, true},
        {"held i does nothing", 0, held(Key::I), 59999, false, true},
        {"i hides it", 0, key(Key::I), 59999, false, false},
    });
}

// [ sets the start and ] the end; reaching the end jumps to the start. From 4990, 10 ms more
// reaches 5000 and reads 2000. Playing 5000 ms from 0 reaches 5000 and also reads 2000.
TEST(PlayerControls, LoopRanges) {
    play({
        {"to 2 s", 2000, std::nullopt, 2000},
        {"[ alone loops nothing", 0, key(Key::LeftBracket), 2000},
        {"to 5 s", 3000, std::nullopt, 5000},
        // The position is the end at once, so it goes back.
        {"] closes the range", 0, key(Key::RightBracket), 2000, false, false, {{2000, 5000}}},
        {"inside the range", 2990, std::nullopt, 4990, false, false, {{2000, 5000}}},
        {"its end goes back to its start", 10, std::nullopt, 2000, false, false, {{2000, 5000}}},
        {"seeking out of it", 0, shifted(Key::Right), 12000, false, false, {{2000, 5000}}},
        {"beyond it time runs on", 1000, std::nullopt, 13000, false, false, {{2000, 5000}}},
        {"home", 0, key(Key::Home), 0, false, false, {{2000, 5000}}},
        {"playing into it and round", 5000, std::nullopt, 2000, false, false, {{2000, 5000}}},
        {"\\ clears it", 0, key(Key::Backslash), 2000},
        {"and time runs on", 4000, std::nullopt, 6000},
        // A range end before its start makes it start at 0.
        {"[ at 6 s", 0, key(Key::LeftBracket), 6000},
        {"back to 1 s", 0, shifted(Key::Left), 0},
        {"plays to 1 s", 1000, std::nullopt, 1000},
        {"] before the start", 0, key(Key::RightBracket), 0, false, false, {{0, 1000}}},
        {"to 0.5 s", 500, std::nullopt, 500, false, false, {{0, 1000}}},
        {"[ inside the range keeps it", 0, key(Key::LeftBracket), 500, false, false, {{500, 1000}}},
        {"wraps to the new start", 500, std::nullopt, 500, false, false, {{500, 1000}}},
        {"right leaves it", 0, key(Key::Right), 1500, false, false, {{500, 1000}}},
        // A start at or after the end drops the end.
        {"[ after the end", 0, key(Key::LeftBracket), 1500},
        {"paused", 0, key(Key::Space), 1500, true},
    });
}

// Frames of 1/25 s: 40 ms apart.
TEST(PlayerControls, FrameSteps) {
    // Period moves to the next 40 ms frame and pauses, so 1010 goes to 1040. Comma moves to the
    // frame before, so 1010 goes to 1000. At 0, comma stays at 0.
    play({
        {"between two frames", 1010, std::nullopt, 1010},
        {". pauses on the next frame", 0, key(Key::Period), 1040, true},
        {"held, it steps on", 0, held(Key::Period), 1080, true},
        {", steps back from a frame", 0, key(Key::Comma), 1040, true},
        {"held, it steps on", 0, held(Key::Comma), 1000, true},
        {"space plays from there", 0, key(Key::Space), 1000},
        {"between two frames again", 10, std::nullopt, 1010},
        {", goes to the frame before", 0, key(Key::Comma), 1000, true},
        {"home", 0, key(Key::Home), 0, true},
        {"nothing before the start", 0, key(Key::Comma), 0, true},
    });
}

// L sets the start, then the end, then clears, as [, ] and \ do.
TEST(PlayerControls, TheLoopKeyTakesEachStepInTurn) {
    // Held L is ignored, so the 1000 ms in that step simply plays on to 3000. Backslash drops a
    // lone start, so the next L starts a range again.
    play({
        {"to 2 s", 2000, std::nullopt, 2000},
        {"l sets the start", 0, key(Key::L), 2000},
        {"held l does nothing", 1000, held(Key::L), 3000},
        {"to 5 s", 2000, std::nullopt, 5000},
        {"l sets the end", 0, key(Key::L), 2000, false, false, {{2000, 5000}}},
        {"l clears the range", 1000, key(Key::L), 3000},
        {"l starts a new one", 0, key(Key::L), 3000},
        {"\\ clears its start", 0, key(Key::Backslash), 3000},
        {"so l sets a start again", 1000, key(Key::L), 4000},
        {"and ] the end", 1000, key(Key::RightBracket), 4000, false, false, {{4000, 5000}}},
        {"after which l clears", 0, key(Key::L), 4000},
    });
}

// All cases share one controls object, so state carries over: the second m unmutes. Space returns
// no request but leaves the clock paused, which is checked after the loop.
TEST(PlayerControls, KeysTheClockCannotAnswerAreRequests) {
    nanoseconds now{0};
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(60.0, [&now] { return now; });
    music->start();
    PlayerControls controls(*music);
    struct Case {
        const char* name;
        KeyPress key;
        PlayerRequest request;
        bool muted;
    };
    const Case cases[] = {
        {"q quits", key(Key::Q), PlayerRequest::Quit, false},
        {"f toggles full screen", key(Key::F), PlayerRequest::ToggleFullScreen, false},
        {"s saves the frame", key(Key::S), PlayerRequest::SaveFrame, false},
        {"held s saves it once", held(Key::S), PlayerRequest::None, false},
        {"m mutes", key(Key::M), PlayerRequest::None, true},
        {"held m changes nothing", held(Key::M), PlayerRequest::None, true},
        {"m unmutes", key(Key::M), PlayerRequest::None, false},
        {"the clock's keys ask nothing", key(Key::Space), PlayerRequest::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controls.press(c.key), c.request);
        EXPECT_EQ(music->muted(), c.muted);
    }
    EXPECT_TRUE(music->paused()) << "space paused";
}

TEST(PlayerControls, SeekingToSecondsGivesExactlyThatFrameTime) {
    nanoseconds now{0};
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(60.0, [&now] { return now; });
    music->start();
    PlayerControls controls(*music);
    // 1.001 s is 44144.1 frames: the frame after it, not the one before,
    // reads back as 1001 ms.
    for (int32_t ms : {0, 1, 999, 1001, 12345, 59999}) {
        SCOPED_TRACE(ms);
        controls.seekToSeconds(ms / 1000.0);
        EXPECT_EQ(music->positionMilliseconds(), ms);
    }
    // Past the 60 s end, the seek clamps to the last frame at 59999 ms and the clock stays active.
    controls.seekToSeconds(75);
    EXPECT_EQ(music->positionMilliseconds(), 59999);
    EXPECT_TRUE(music->isActive());
}

}  // namespace
}  // namespace tarnwick
