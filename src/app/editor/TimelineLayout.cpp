/*
 * Pure arithmetic behind the timeline: beat snapping and text, view clamping, zooming and
 * scrolling, grid line spacing, and clip dragging. Every function that changes a view returns it
 * through clampedView, so each result stays within the show's bounds.
 */
#include "app/editor/TimelineLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnwick {

int64_t nearestBeat(double seconds, double tempo) {
    // At 120 bpm a beat is 0.5 s, so 1.3 s gives 2.6 and rounds to beat 3.
    return int64_t(std::llround(seconds / secondsPerBeat(tempo)));
}

double snapToBeat(double seconds, std::optional<double> tempo) {
    if (!tempo) return seconds;
    return double(nearestBeat(seconds, *tempo)) * secondsPerBeat(*tempo);
}

std::string beatTimeText(int64_t beats) {
    const int64_t bar = beats / 4;
    const int64_t beat = beats % 4;
    // Negative beats and those in bar 0 print as plain beats: 3 gives "beat 3", 8 gives "bar 2", 9
    // gives "bar 2 beat 1".
    if (beats < 0 || bar == 0) return "beat " + std::to_string(beats);
    if (beat == 0) return "bar " + std::to_string(bar);
    return "bar " + std::to_string(bar) + " beat " + std::to_string(beat);
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

TimelineView clampedView(TimelineView view, double length, float width) {
    // fitted is the scale that shows the whole show in the width; the width is floored at 1 and
    // the length at 1 ms so it never divides by zero. Width 800 and length 100 give 8 pixels per
    // second.
    const double fitted = double(std::max(1.0f, width)) / std::max(length, 1e-3);
    // The upper bound is raised to fitted when a short show needs more than the zoom limit, so the
    // clamp's bounds never cross.
    view.pixelsPerSecond = std::clamp(view.pixelsPerSecond, fitted, std::max(fitted, MOST_PIXELS_PER_SECOND));
    const double shown = double(width) / view.pixelsPerSecond;
    view.firstSecond = std::clamp(view.firstSecond, 0.0, std::max(0.0, length - shown));
    return view;
}

TimelineView zoomedAbout(const TimelineView& view, float x, double factor, double length, float width) {
    const double at = view.secondsAt(x);
    // Clamps the new scale first, so firstSecond is computed at the scale actually used and the
    // time at x stays under x.
    TimelineView zoomed = clampedView({view.firstSecond, view.left, view.pixelsPerSecond * factor}, length, width);
    zoomed.firstSecond = at - double(x - view.left) / zoomed.pixelsPerSecond;
    return clampedView(zoomed, length, width);
}

TimelineView scrolledBy(const TimelineView& view, float pixels, double length, float width) {
    TimelineView moved = view;
    moved.firstSecond += double(pixels) / view.pixelsPerSecond;
    return clampedView(moved, length, width);
}

TimelineView following(const TimelineView& view, double seconds, double length, float width) {
    const double shown = double(width) / view.pixelsPerSecond;
    if (seconds >= view.firstSecond && seconds <= view.firstSecond + shown) return view;
    TimelineView moved = view;
    // Width 40 s and seconds 100 give a left edge at 96.
    moved.firstSecond = seconds - shown / 10;
    return clampedView(moved, length, width);
}

float clampedScroll(float offset, float content, float room) {
    return std::clamp(offset, 0.0f, std::max(0.0f, content - room));
}

std::vector<GridLine> beatGrid(const TimelineView& view, double from, double to, double tempo, float minPixels) {
    std::vector<GridLine> lines;
    const double beat = secondsPerBeat(tempo);
    const double beatPixels = beat * view.pixelsPerSecond;
    // Beats per line: 1, or 4 (bars), 8, 16, ... until the lines stand apart.
    int64_t step = 1;
    if (beatPixels < minPixels) {
        step = 4;
        while (double(step) * beatPixels < minPixels && step < (int64_t(1) << 40)) step *= 2;
    }
    int64_t first = int64_t(std::ceil(from / beat));
    // Rounds the first beat up to a multiple of step so lines stay on whole bar groups as the view
    // scrolls.
    first = (first + step - 1) / step * step;
    if (first < 0) first = 0;
    for (int64_t n = first; double(n) * beat <= to; n += step) {
        lines.push_back({double(n) * beat, n % 4 == 0, n / 4});
    }
    return lines;
}

ClipGrip gripAt(float x, float x0, float x1, float handle) {
    // Capping the ends at a third keeps a body on narrow clips: a 12 px clip with handle 5 gets 4
    // px ends.
    const float reach = std::min(handle, (x1 - x0) / 3);
    if (x <= x0 + reach) return ClipGrip::Start;
    if (x >= x1 - reach) return ClipGrip::End;
    return ClipGrip::Body;
}

ClipSpan dragClip(ClipSpan original, ClipGrip grip, double deltaSeconds, std::optional<double> tempo) {
    const double shortest = tempo ? secondsPerBeat(*tempo) : 0.1;
    ClipSpan moved = original;
    switch (grip) {
    case ClipGrip::Body: {
        const double length = original.end - original.start;
        moved.start = std::max(0.0, snapToBeat(original.start + deltaSeconds, tempo));
        // Only the start is snapped; the end moves with it by the kept length.
        moved.end = moved.start + length;
        break;
    }
    case ClipGrip::Start:
        moved.start = std::max(0.0, std::min(snapToBeat(original.start + deltaSeconds, tempo), original.end - shortest));
        break;
    case ClipGrip::End:
        // At 120 bpm, dragging the end of [1, 2] by -1.4 s snaps to 0.5 s and is raised to 1.5 s.
        moved.end = std::max(snapToBeat(original.end + deltaSeconds, tempo), original.start + shortest);
        break;
    }
    return moved;
}

}  // namespace tarnwick
