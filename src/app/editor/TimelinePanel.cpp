// The timeline panel: a ruler with the bar and beat grid, one row per track
// with its clips by name, the music's waveform in a strip of its own under
// them and the playhead. Dragging on the ruler scrubs; dragging a clip moves
// it, its ends resize it. The view zooms and scrolls in time, and the tracks
// scroll when they do not all fit.
#include "app/editor/Editor.h"

#include "app/editor/ShowIndex.h"
#include "core/Project.h"
#include "platform/audio/Music.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr float LABEL_WIDTH = 64;
constexpr float RULER_HEIGHT = 18;
constexpr float TRACK_HEIGHT = 22;
constexpr float SHORTEST_TRACK = 16;
// The music's strip keeps this height, under the tracks, however many
// tracks there are; the tracks scroll instead.
constexpr float WAVEFORM_HEIGHT = 44;
// What a notch of the wheel moves: a share of the width in time, rows of
// tracks.
constexpr float WHEEL_WIDTH_SHARE = 0.1f;
constexpr float WHEEL_ROWS = 2;
constexpr double WHEEL_ZOOM = 1.25;

std::string clipName(const ClipRecord& clip) { return referenceText(clip.op); }

}  // namespace

void Editor::timelinePanel(const PanelRect& rect, float showTime) {
    beginPanel("Timeline", rect, true);
    const ShowModel& show = session_.show();
    Project& project = session_.project();
    const double length = std::max(1.0, music_.bytesToSeconds(music_.lengthBytes()));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    const float width = size.x - LABEL_WIDTH;
    TimelineView& view = timelineView_;
    view.left = origin.x + LABEL_WIDTH;
    view = clampedView(view, length, width);
    if (!music_.paused()) view = following(view, showTime, length, width);

    // The ruler on top, the music's strip at the bottom, the tracks between
    // them, scrolled when they do not all fit.
    const float bottom = origin.y + size.y;
    const float tracksTop = origin.y + RULER_HEIGHT;
    const float wavesHeight = std::clamp((size.y - RULER_HEIGHT) / 3, 0.0f, WAVEFORM_HEIGHT);
    const float wavesTop = bottom - wavesHeight;
    const float room = std::max(0.0f, wavesTop - tracksTop);
    const size_t trackCount = show.tracks.size();
    const float trackHeight =
        std::clamp(room / float(std::max<size_t>(1, trackCount)), SHORTEST_TRACK, TRACK_HEIGHT);
    const float tracksHeight = trackHeight * float(trackCount);
    timelineTrackScroll_ = clampedScroll(timelineTrackScroll_, tracksHeight, room);

    ImGui::InvisibleButton("timeline", size);
    const bool hovered = ImGui::IsItemHovered();
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    // Ctrl and the wheel zoom about the time under the pointer; the wheel
    // scrolls the tracks (in time when they all fit), Shift and the wheel
    // or a sideways wheel scroll in time; the middle button drags both.
    if (hovered && io.MouseWheel != 0) {
        if (io.KeyCtrl) {
            view = zoomedAbout(view, mouse.x, std::pow(WHEEL_ZOOM, io.MouseWheel), length, width);
        } else if (io.KeyShift || tracksHeight <= room) {
            view = scrolledBy(view, -io.MouseWheel * width * WHEEL_WIDTH_SHARE, length, width);
        } else {
            timelineTrackScroll_ =
                clampedScroll(timelineTrackScroll_ - io.MouseWheel * WHEEL_ROWS * trackHeight, tracksHeight, room);
        }
    }
    if (hovered && io.MouseWheelH != 0) view = scrolledBy(view, -io.MouseWheelH * width * WHEEL_WIDTH_SHARE, length, width);
    if (hovered && ImGui::IsMouseDragging(ImGuiMouseButton_Middle, 0)) {
        view = scrolledBy(view, -io.MouseDelta.x, length, width);
        timelineTrackScroll_ = clampedScroll(timelineTrackScroll_ - io.MouseDelta.y, tracksHeight, room);
    }
    const double lastVisible = view.secondsAt(origin.x + size.x);

    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.PushClipRect(origin, ImVec2(origin.x + size.x, bottom), true);
    draw.AddRectFilled(ImVec2(view.left, origin.y), ImVec2(origin.x + size.x, bottom), IM_COL32(24, 24, 28, 255));
    draw.AddRectFilled(ImVec2(view.left, wavesTop), ImVec2(origin.x + size.x, bottom), IM_COL32(18, 22, 28, 255));

    // The music under the grid, as loud as it is.
    if (!waveform_.empty() && wavesHeight > 4) {
        const float middle = (wavesTop + bottom) / 2;
        const float half = wavesHeight / 2 - 2;
        for (float x = view.left; x < origin.x + size.x; x += 1) {
            const float peak = waveform_.peak(view.secondsAt(x), view.secondsAt(x + 1));
            draw.AddLine(ImVec2(x, middle - peak * half), ImVec2(x, middle + peak * half + 1),
                         IM_COL32(70, 120, 160, 255));
        }
    }
    if (std::optional<double> tempo = session_.tempo()) {
        for (const GridLine& line : beatGrid(view, view.firstSecond, lastVisible, *tempo)) {
            const float x = view.xOf(line.seconds);
            draw.AddLine(ImVec2(x, line.barStart ? origin.y : tracksTop - 4), ImVec2(x, bottom),
                         line.barStart ? IM_COL32(90, 90, 100, 255) : IM_COL32(50, 50, 58, 255));
            if (line.barStart && line.bar % 4 == 0) {
                draw.AddText(ImVec2(x + 2, origin.y), IM_COL32(170, 170, 180, 255),
                             std::to_string(line.bar).c_str());
            }
        }
    } else {
        for (double s = std::ceil(view.firstSecond); s <= lastVisible; s += 1) {
            const float x = view.xOf(s);
            draw.AddLine(ImVec2(x, tracksTop - 4), ImVec2(x, bottom), IM_COL32(50, 50, 58, 255));
        }
    }

    // Tracks and clips; the live clips follow a drag at once.
    std::optional<std::pair<int32_t, int32_t>> clipUnderMouse;
    ClipGrip gripUnderMouse = ClipGrip::Body;
    const bool overTracks = hovered && mouse.y >= tracksTop && mouse.y < wavesTop;
    draw.PushClipRect(ImVec2(origin.x, tracksTop), ImVec2(origin.x + size.x, wavesTop), true);
    for (size_t t = 0; t < show.tracks.size() && t < project.tracks.size(); ++t) {
        const float y0 = tracksTop + trackHeight * float(t) - timelineTrackScroll_;
        if (y0 + trackHeight < tracksTop || y0 > wavesTop) continue;
        draw.AddText(ImVec2(origin.x + 4, y0 + (trackHeight - ImGui::GetTextLineHeight()) / 2), IM_COL32(200, 200, 200, 255),
                     ("track " + std::to_string(t)).c_str());
        const TrackRecord& track = show.tracks[t];
        for (size_t c = 0; c < track.clips.size() && c < project.tracks[t]->clips.size(); ++c) {
            const Clip& live = *project.tracks[t]->clips[c];
            const float x0 = std::max(view.left, view.xOf(live.start));
            const float x1 = view.xOf(live.end);
            if (x1 < view.left) continue;
            const bool selected = selection_.track == int32_t(t) && selection_.clip == int32_t(c);
            const ImVec2 a(x0, y0 + 1);
            const ImVec2 b(std::max(x0 + 2, x1), y0 + trackHeight - 1);
            draw.AddRectFilled(a, b, selected ? IM_COL32(200, 140, 60, 255) : IM_COL32(70, 100, 150, 255), 3);
            draw.AddRect(a, b, IM_COL32(20, 20, 20, 255), 3);
            draw.PushClipRect(a, b, true);
            draw.AddText(ImVec2(x0 + 4, y0 + (trackHeight - ImGui::GetTextLineHeight()) / 2), IM_COL32(255, 255, 255, 255), clipName(track.clips[c]).c_str());
            draw.PopClipRect();
            if (overTracks && mouse.y >= a.y && mouse.y < b.y && mouse.x >= a.x && mouse.x < b.x) {
                clipUnderMouse = {int32_t(t), int32_t(c)};
                gripUnderMouse = gripAt(mouse.x, x0, x1);
            }
        }
    }
    // Where the rows in view lie among all of them.
    if (tracksHeight > room && room > 0) {
        const float barTop = tracksTop + room * timelineTrackScroll_ / tracksHeight;
        draw.AddRectFilled(ImVec2(origin.x + size.x - 4, barTop),
                           ImVec2(origin.x + size.x, barTop + room * room / tracksHeight), IM_COL32(120, 120, 130, 255));
    }
    draw.PopClipRect();
    const float playheadX = view.xOf(showTime);
    draw.AddLine(ImVec2(playheadX, origin.y), ImVec2(playheadX, bottom), IM_COL32(255, 80, 60, 255), 2);
    draw.PopClipRect();

    if (clipUnderMouse && gripUnderMouse != ClipGrip::Body) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);

    // A press on a clip selects it and its operator and starts a drag; a
    // press anywhere else scrubs.
    if (ImGui::IsItemActivated()) {
        if (clipUnderMouse) {
            auto [t, c] = *clipUnderMouse;
            selection_.track = t;
            selection_.clip = c;
            const Clip& live = *project.tracks[size_t(t)]->clips[size_t(c)];
            if (std::optional<int32_t> index = projectIndexOf(show, show.tracks[size_t(t)].clips[size_t(c)].op)) {
                selection_.op = *index;
            }
            clipDrag_ = ClipDrag{t, c, gripUnderMouse, {live.start, live.end}};
        } else {
            clipDrag_.reset();
        }
    }
    if (ImGui::IsItemActive()) {
        if (clipDrag_) {
            const double delta = double(ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0).x) / view.pixelsPerSecond;
            const ClipSpan moved = dragClip(clipDrag_->original, clipDrag_->grip, delta, session_.tempo());
            Clip& live = *project.tracks[size_t(clipDrag_->track)]->clips[size_t(clipDrag_->clip)];
            live.start = float(moved.start);
            live.end = float(moved.end);
        } else {
            controls_.seekToSeconds(std::clamp(view.secondsAt(mouse.x), 0.0, length));
        }
    }
    if (ImGui::IsItemDeactivated() && clipDrag_) {
        const ClipDrag drag = *clipDrag_;
        clipDrag_.reset();
        Clip& live = *project.tracks[size_t(drag.track)]->clips[size_t(drag.clip)];
        const ClipSpan moved{live.start, live.end};
        if (moved.start != drag.original.start || moved.end != drag.original.end) {
            commitClipTimes(drag.track, drag.clip, drag.original, moved);
        }
    }
    ImGui::End();
}

}  // namespace tarnwick
