// TimelineLayout: the arithmetic of the editor's timeline, free of drawing:
// show time to pixels and back, the bar and beat grid of the source's tempo
// (4/4, counted from zero as the text format counts them), snapping to it,
// and what dragging a clip or one of its ends does to its times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

struct TimelineView {
    // The time at the left edge, and the pixel column where it lies.
    double firstSecond = 0;
    float left = 0;
    double pixelsPerSecond = 20;

    float xOf(double seconds) const { return left + float((seconds - firstSecond) * pixelsPerSecond); }
    double secondsAt(float x) const { return firstSecond + double(x - left) / pixelsPerSecond; }
};

// The closest the timeline zooms in.
inline constexpr double MOST_PIXELS_PER_SECOND = 2000;

// The view kept within a show of length seconds shown width pixels wide:
// no closer than MOST_PIXELS_PER_SECOND, no further out than the whole
// show, and its left edge between the start and the last time that still
// fills the width.
TimelineView clampedView(TimelineView view, double length, float width);

// The view zoomed by factor (above 1 closer) about the time under pixel x,
// which stays under x unless the show's ends hold the view.
TimelineView zoomedAbout(const TimelineView& view, float x, double factor, double length, float width);

// The view moved later by pixels (earlier for negative ones).
TimelineView scrolledBy(const TimelineView& view, float pixels, double length, float width);

// The view moved so that seconds lies in it: unchanged when it does,
// otherwise with seconds a tenth of the width in from the left edge.
TimelineView following(const TimelineView& view, double seconds, double length, float width);

// A scroll offset of content height pixels shown in room pixels, kept
// between 0 and the offset that shows the content's end.
float clampedScroll(float offset, float content, float room);

inline double secondsPerBeat(double tempo) { return 60.0 / tempo; }

// The nearest beat to seconds at tempo, or seconds itself without a tempo.
double snapToBeat(double seconds, std::optional<double> tempo);

// The whole number of beats nearest to seconds.
int64_t nearestBeat(double seconds, double tempo);

// A time as the source would write it: "bar 4 beat 2" (or "bar 4", "beat 3")
// for a whole number of beats, otherwise seconds with three decimals.
std::string beatTimeText(int64_t beats);
std::string secondsText(double seconds);

struct GridLine {
    double seconds = 0;
    // The first beat of a bar; bar is its number from 0.
    bool barStart = false;
    int64_t bar = 0;
};

// The grid lines between from and to: every beat while beats lie at least
// minPixels apart in view, otherwise every bar (or every 2^n bars) that does.
std::vector<GridLine> beatGrid(const TimelineView& view, double from, double to, double tempo,
                               float minPixels = 6);

enum class ClipGrip {
    Body,
    Start,
    End,
};

// Which part of a clip drawn from x0 to x1 a press at x takes: the ends
// within handle pixels (never more than a third of the clip each), else the
// body.
ClipGrip gripAt(float x, float x0, float x1, float handle = 5);

struct ClipSpan {
    double start = 0;
    double end = 0;
};

// The clip's times after dragging grip by deltaSeconds: the body keeps its
// length, an end moves alone. With a tempo the moved edge (the start, for
// the body) lands on the nearest beat. An end never passes the other: the
// clip keeps one beat (or 0.1 s without a tempo) at least, and no clip
// starts before the show.
ClipSpan dragClip(ClipSpan original, ClipGrip grip, double deltaSeconds, std::optional<double> tempo);

}  // namespace tarnwick
