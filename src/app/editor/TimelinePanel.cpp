// The timeline panel: a ruler with the bar and beat grid, one row per track
// with its clips by name, the music's waveform under them and the playhead.
// Dragging on the ruler scrubs; dragging a clip moves it, its ends resize it.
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
constexpr float SHORTEST_TRACK = 12;
constexpr float WAVEFORM_HEIGHT = 28;

std::string clipName(const ClipRecord& clip) { return referenceText(clip.op); }

}  // namespace

void Editor::timelinePanel(const PanelRect& rect, float showTime) {
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
    ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
    ImGui::Begin("Timeline", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar);
    const ShowModel& show = session_.show();
    Project& project = session_.project();
    const double length = std::max(1.0, music_.bytesToSeconds(music_.lengthBytes()));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    const float width = size.x - LABEL_WIDTH;
    const double fitted = double(width) / length;
    if (timelineView_.pixelsPerSecond < fitted || timelineView_.left != origin.x + LABEL_WIDTH) {
        timelineView_.left = origin.x + LABEL_WIDTH;
        timelineView_.pixelsPerSecond = std::max(timelineView_.pixelsPerSecond, fitted);
    }
    TimelineView& view = timelineView_;
    const double lastVisible = view.secondsAt(origin.x + size.x);

    ImGui::InvisibleButton("timeline", size);
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The wheel zooms about the time under the pointer.
    if (hovered && ImGui::GetIO().MouseWheel != 0) {
        const double at = view.secondsAt(mouse.x);
        view.pixelsPerSecond = std::clamp(view.pixelsPerSecond * std::pow(1.25, ImGui::GetIO().MouseWheel), fitted,
                                          2000.0);
        view.firstSecond = std::clamp(at - double(mouse.x - view.left) / view.pixelsPerSecond, 0.0,
                                      std::max(0.0, length - double(width) / view.pixelsPerSecond));
    }

    ImDrawList& draw = *ImGui::GetWindowDrawList();
    const float tracksTop = origin.y + RULER_HEIGHT;
    // Every track in view, the waveform below them.
    const float trackHeight =
        std::clamp((size.y - RULER_HEIGHT - WAVEFORM_HEIGHT) / float(std::max<size_t>(1, show.tracks.size())),
                   SHORTEST_TRACK, TRACK_HEIGHT);
    const float wavesTop = tracksTop + trackHeight * float(show.tracks.size());
    const float bottom = origin.y + size.y;
    draw.PushClipRect(origin, ImVec2(origin.x + size.x, bottom), true);
    draw.AddRectFilled(ImVec2(view.left, origin.y), ImVec2(origin.x + size.x, bottom), IM_COL32(24, 24, 28, 255));

    // The music under the grid, as loud as it is.
    if (!waveform_.empty() && bottom > wavesTop + 4) {
        const float middle = (wavesTop + bottom) / 2;
        const float half = (bottom - wavesTop) / 2 - 2;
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
    for (size_t t = 0; t < show.tracks.size() && t < project.tracks.size(); ++t) {
        const float y0 = tracksTop + trackHeight * float(t);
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
            if (hovered && mouse.y >= a.y && mouse.y < b.y && mouse.x >= a.x && mouse.x < b.x) {
                clipUnderMouse = {int32_t(t), int32_t(c)};
                gripUnderMouse = gripAt(mouse.x, x0, x1);
            }
        }
    }
    const float playheadX = view.xOf(showTime);
    draw.AddLine(ImVec2(playheadX, origin.y), ImVec2(playheadX, bottom), IM_COL32(255, 80, 60, 255), 2);
    draw.PopClipRect();

    if (clipUnderMouse && gripUnderMouse != ClipGrip::Body) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);

    // A press on a clip selects it and its operator and starts a drag; a
    // press anywhere else scrubs.
    if (ImGui::IsItemActivated()) {
        if (clipUnderMouse && mouse.y >= tracksTop) {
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
