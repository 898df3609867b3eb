/*
 * Tests the editor's timeline maths without drawing anything. It covers mapping between seconds
 * and pixels, and zooming, scrolling and following the playhead while staying inside a show's
 * length and the width of the view. It also covers clamping the track scroll, snapping to beats,
 * beat labels, the beat grid, which part of a clip a pointer grips, and dragging clips. A
 * TimelineView is built as {firstSecond, left, pixelsPerSecond}, as the checks on those fields
 * show.
 */
#include "app/editor/TimelineLayout.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// 120 beats a minute: a beat is 0.5 s, a bar 2 s.
constexpr double TEMPO = 120;

// With firstSecond 3, left 64 and 50 pixels a second: xOf(5) = 64 + (5 - 3) x 50 = 164, and
// secondsAt(164) goes back to 5.
TEST(TimelineLayout, TimeAndPixelsAreInverse) {
    const TimelineView view{3.0, 64.0f, 50.0};
    EXPECT_FLOAT_EQ(view.xOf(3.0), 64.0f);
    EXPECT_FLOAT_EQ(view.xOf(5.0), 164.0f);
    EXPECT_DOUBLE_EQ(view.secondsAt(164.0f), 5.0);
}

TEST(TimelineLayout, ZoomsAboutThePointerAndScrollsWithinTheShow) {
    // A 16 s show in 800 pixels from x 64: 50 pixels a second fit it.
    constexpr double LENGTH = 16;
    constexpr float WIDTH = 800;
    const TimelineView fitted{0, 64, 50};
    const TimelineView closer{4, 64, 100};
    struct Case {
        const char* name;
        TimelineView view;
        double firstSecond;
        double pixelsPerSecond;
    };
    // Worked cases, at 800 pixels wide. Zooming x2 about x 464 (8 s) gives 100 pixels a second and
    // first = 8 - 400 / 100 = 4. About x 864 (16 s) it gives 16 - 800 / 100 = 8. A factor of 0.1
    // would give 10 pixels a second, but stops at 50, where the show just fits. Scrolling 100
    // pixels at 100 pixels a second moves 1 s. Following puts a playhead outside the view 0.8 s
    // from the left edge. The 40 s length in one case keeps 11.7 from being clamped to 16 - 8 = 8.
    const Case cases[] = {
        {"zoomed in about 8 s keeps 8 s under the pointer", zoomedAbout(fitted, 464, 2, LENGTH, WIDTH), 4, 100},
        {"zoomed in about the start", zoomedAbout(fitted, 64, 4, LENGTH, WIDTH), 0, 200},
        {"zoomed in about the end keeps the end at the right edge", zoomedAbout(fitted, 864, 2, LENGTH, WIDTH), 8,
         100},
        {"no further out than the whole show", zoomedAbout(closer, 464, 0.1, LENGTH, WIDTH), 0, 50},
        {"no closer than the closest", zoomedAbout(closer, 64, 1e6, LENGTH, WIDTH), 4, MOST_PIXELS_PER_SECOND},
        {"scrolled later", scrolledBy(closer, 100, LENGTH, WIDTH), 5, 100},
        {"scrolled no later than the end", scrolledBy(closer, 2000, LENGTH, WIDTH), 8, 100},
        {"scrolled no earlier than the start", scrolledBy(closer, -2000, LENGTH, WIDTH), 0, 100},
        {"nothing to scroll when the whole show fits", scrolledBy(fitted, 300, LENGTH, WIDTH), 0, 50},
        {"a playhead in view moves nothing", following(closer, 11.5, LENGTH, WIDTH), 4, 100},
        {"a playhead past the right edge", following(closer, 12.5, 40, WIDTH), 12.5 - 0.8, 100},
        {"a playhead before the left edge", following(closer, 1, LENGTH, WIDTH), 0.2, 100},
        {"a playhead near the end", following(closer, 15.9, LENGTH, WIDTH), 8, 100},
        {"a view out of bounds is brought back", clampedView({-3, 64, 10}, LENGTH, WIDTH), 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.view.firstSecond, c.firstSecond, 1e-9);
        EXPECT_NEAR(c.view.pixelsPerSecond, c.pixelsPerSecond, 1e-9);
        // No zoom, scroll, follow or clamp moves the timeline's left edge.
        EXPECT_EQ(c.view.left, 64.0f);
    }
}

// With 352 pixels of rows in a 100-pixel view the furthest scroll is 352 - 100 = 252, and negative
// scrolls become 0.
TEST(TimelineLayout, TrackScrollStaysWithinTheRows) {
    EXPECT_EQ(clampedScroll(-5, 352, 100), 0);
    EXPECT_EQ(clampedScroll(120, 352, 100), 120);
    EXPECT_EQ(clampedScroll(400, 352, 100), 252);
    EXPECT_EQ(clampedScroll(30, 80, 100), 0) << "rows that all fit do not scroll";
}

// At 120 beats a minute: 1.6 s is 3.2 beats and snaps to 1.5 s, 1.9 s is 3.8 beats and snaps to
// 2.0 s, and times before 0 snap to 0. At 126 beats a minute, 1.0 s is 2.1 beats and snaps to 2
// beats.
TEST(TimelineLayout, SnapsToTheNearestBeat) {
    struct Case {
        const char* name;
        double seconds;
        std::optional<double> tempo;
        double snapped;
    };
    const Case cases[] = {
        {"on a beat", 1.5, TEMPO, 1.5},
        {"just after a beat", 1.6, TEMPO, 1.5},
        {"just before a beat", 1.9, TEMPO, 2.0},
        {"before the start", -0.2, TEMPO, 0.0},
        {"no tempo keeps the time", 1.6, std::nullopt, 1.6},
        {"odd tempo", 1.0, 126.0, 60.0 / 126 * 2},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(snapToBeat(c.seconds, c.tempo), c.snapped) << c.name;
}

// Four beats make a bar: 9 beats read as bar 2 beat 1, and whole bars leave out the beat.
TEST(TimelineLayout, BeatTimesReadAsTheSourceWritesThem) {
    struct Case {
        int64_t beats;
        const char* text;
    };
    const Case cases[] = {{0, "beat 0"}, {3, "beat 3"}, {4, "bar 1"}, {9, "bar 2 beat 1"}, {64, "bar 16"}};
    for (const Case& c : cases) EXPECT_EQ(beatTimeText(c.beats), c.text) << c.beats;
}

// From 0 to 4 s at 120 beats a minute there are beats 0 to 8, which is 9 lines, and beat 4 opens
// bar 1. From 0 to 8 s at 2 pixels a beat only bar lines are drawn: at 0, 2, 4, 6 and 8 s, which
// is 5 lines.
TEST(TimelineLayout, GridShowsBeatsWhenThereIsRoomAndBarsOtherwise) {
    // 40 pixels a second: a beat is 20 pixels.
    const TimelineView wide{0, 0, 40};
    std::vector<GridLine> beats = beatGrid(wide, 0, 4, TEMPO);
    ASSERT_EQ(beats.size(), 9u);
    EXPECT_TRUE(beats[0].barStart);
    EXPECT_FALSE(beats[1].barStart);
    EXPECT_TRUE(beats[4].barStart);
    EXPECT_EQ(beats[4].bar, 1);

    // 4 pixels a second: a beat is 2 pixels, a bar 8.
    const TimelineView narrow{0, 0, 4};
    std::vector<GridLine> bars = beatGrid(narrow, 0, 8, TEMPO);
    ASSERT_EQ(bars.size(), 5u);
    for (const GridLine& line : bars) EXPECT_TRUE(line.barStart);
}

// Called as gripAt(x, clip start, clip end). Points near either end grip that end and the rest
// grips the body. A 9-pixel clip gives each end at most 3 pixels, so 104.5 is in the body.
TEST(TimelineLayout, GripsTheEndsWithinTheHandleAndNeverMoreThanAThird) {
    EXPECT_EQ(gripAt(102, 100, 200), ClipGrip::Start);
    EXPECT_EQ(gripAt(150, 100, 200), ClipGrip::Body);
    EXPECT_EQ(gripAt(197, 100, 200), ClipGrip::End);
    // A 9-pixel clip keeps its middle third for moving.
    EXPECT_EQ(gripAt(104.5f, 100, 109), ClipGrip::Body);
}

// Worked cases for the 2 to 6 s clip at 0.5 s a beat. The body moved 1.1 s starts at 3.1 and snaps
// to 3.0, keeping 4 s. The start moved -0.7 s lands on 1.3 and snaps to 1.5. A start pushed past
// the end stops at 6 - 0.5. The body moved -5 s stops at 0 and keeps its length.
TEST(TimelineLayout, DraggingAClipSnapsTheMovedEdge) {
    struct Case {
        const char* name;
        ClipGrip grip;
        double delta;
        std::optional<double> tempo;
        double start;
        double end;
    };
    const ClipSpan clip{2.0, 6.0};
    const Case cases[] = {
        {"body keeps its length", ClipGrip::Body, 1.1, TEMPO, 3.0, 7.0},
        {"body without a tempo", ClipGrip::Body, 1.1, std::nullopt, 3.1, 7.1},
        {"start alone", ClipGrip::Start, -0.7, TEMPO, 1.5, 6.0},
        {"end alone", ClipGrip::End, 0.8, TEMPO, 2.0, 7.0},
        {"start stops a beat before the end", ClipGrip::Start, 10, TEMPO, 5.5, 6.0},
        {"end stops a beat after the start", ClipGrip::End, -10, TEMPO, 2.0, 2.5},
        {"body never before the start of the show", ClipGrip::Body, -5, TEMPO, 0.0, 4.0},
    };
    for (const Case& c : cases) {
        const ClipSpan moved = dragClip(clip, c.grip, c.delta, c.tempo);
        EXPECT_DOUBLE_EQ(moved.start, c.start) << c.name;
        EXPECT_DOUBLE_EQ(moved.end, c.end) << c.name;
    }
}

}  // namespace
}  // namespace tarnwick
