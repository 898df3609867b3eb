#include "app/editor/TimelineLayout.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// 120 beats a minute: a beat is 0.5 s, a bar 2 s.
constexpr double TEMPO = 120;

TEST(TimelineLayout, TimeAndPixelsAreInverse) {
    const TimelineView view{3.0, 64.0f, 50.0};
    EXPECT_FLOAT_EQ(view.xOf(3.0), 64.0f);
    EXPECT_FLOAT_EQ(view.xOf(5.0), 164.0f);
    EXPECT_DOUBLE_EQ(view.secondsAt(164.0f), 5.0);
}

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

TEST(TimelineLayout, BeatTimesReadAsTheSourceWritesThem) {
    struct Case {
        int64_t beats;
        const char* text;
    };
    const Case cases[] = {{0, "beat 0"}, {3, "beat 3"}, {4, "bar 1"}, {9, "bar 2 beat 1"}, {64, "bar 16"}};
    for (const Case& c : cases) EXPECT_EQ(beatTimeText(c.beats), c.text) << c.beats;
}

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

TEST(TimelineLayout, GripsTheEndsWithinTheHandleAndNeverMoreThanAThird) {
    EXPECT_EQ(gripAt(102, 100, 200), ClipGrip::Start);
    EXPECT_EQ(gripAt(150, 100, 200), ClipGrip::Body);
    EXPECT_EQ(gripAt(197, 100, 200), ClipGrip::End);
    // A 9-pixel clip keeps its middle third for moving.
    EXPECT_EQ(gripAt(104.5f, 100, 109), ClipGrip::Body);
}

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
