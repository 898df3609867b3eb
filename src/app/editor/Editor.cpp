/*
 * Runs the editor one frame at a time: key presses and commands, a disk check at most once a
 * second, the music position, then the panels, a pending preview pick and the preview redraw, and
 * finally the UI over a cleared window. The show is drawn into frame buffer 0 and copied into the
 * editor's own texture, which the preview panel shows scaled. A stamp of what was last drawn skips
 * redrawing when nothing has changed. Clicks in the preview are only stored by the panel and
 * picked after all panels ran, at the time the preview is drawn.
 */
#include "app/editor/Editor.h"

#include "app/editor/Pick.h"
#include "app/editor/ShowIndex.h"
#include "core/Project.h"
#include "platform/audio/Music.h"
#include "platform/window/EditorWindow.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

namespace tarnwick {

// Every panel is fixed: it cannot be moved, resized, collapsed or raised, and nothing about it is
// saved between runs.
void beginPanel(const char* title, const PanelRect& rect, bool ownWheel) {
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings;
    if (ownWheel) flags |= ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar;
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
    ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
    ImGui::Begin(title, nullptr, flags);
}

// For 1600 x 1000: the top is 520 tall, with a preview 896 wide beside parameters 704 wide; the
// timeline is 240 tall; the graph is 880 wide beside a curve panel 720 wide, both 240 tall.
// Flooring keeps the edges on whole pixels, and the right and bottom panels take the remainders,
// so the panels fill the window exactly.
EditorLayout editorLayout(float width, float height) {
    const float top = std::floor(height * 0.52f);
    const float timeline = std::floor(height * 0.24f);
    const float previewWidth = std::floor(width * 0.56f);
    EditorLayout layout;
    layout.preview = {0, 0, previewWidth, top};
    layout.parameters = {previewWidth, 0, width - previewWidth, top};
    layout.timeline = {0, top, width, timeline};
    const float graphWidth = std::floor(width * 0.55f);
    layout.graph = {0, top + timeline, graphWidth, height - top - timeline};
    layout.curve = {graphWidth, top + timeline, width - graphWidth, height - top - timeline};
    return layout;
}

// The preview's size comes from the current render context. The texture gets linear filtering
// because the panel shows it scaled, and it is allocated without data before being attached as the
// frame buffer's colour target; both are unbound afterwards.
Editor::Editor(EditorWindow& window, MusicClock& music, EditorSession& session, Waveform waveform)
    : window_(window), music_(music), session_(session), waveform_(std::move(waveform)), controls_(music) {
    const TextureSize screen = RenderContext::current().screenSize;
    previewWidth_ = screen.width;
    previewHeight_ = screen.height;
    GlContext& context = window_.context();
    const GlFunctions& gl = context.gl;
    previewTexture_ = context.createTexture();
    gl.BindTexture(GL_TEXTURE_2D, previewTexture_.name());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, previewWidth_, previewHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    previewFramebuffer_ = context.createFramebuffer();
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, previewFramebuffer_.name());
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, previewTexture_.name(),
                               0);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

Editor::~Editor() = default;

void Editor::start() {
    prepareFrameState();
    music_.start();
    music_.pause();
}

bool Editor::frame() {
    // A quit request ends the loop before anything is drawn.
    if (window_.pumpMessages() == WindowEvents::QuitRequested) return false;
    for (const KeyPress& press : window_.takeKeyPresses()) controls_.press(press);
    runCommands();
    const auto now = std::chrono::steady_clock::now();
    // lastDiskCheck_ starts at the clock's epoch, so the first frame already checks the disk.
    if (now - lastDiskCheck_ > std::chrono::seconds(1)) {
        lastDiskCheck_ = now;
        followDisk();
    }
    controls_.update();
    // Editing goes on past the music's end: the playhead stops there.
    const int64_t last = std::max<int64_t>(0, music_.lengthBytes() - music_.frameBytes() * 64);
    if (!music_.paused() && music_.positionBytes() >= last) {
        music_.pause();
        controls_.seekTo(last);
    }
    // The panels may seek, so the time is read again afterwards, and the preview and any pick use
    // that second reading.
    const float t = frameTime(music_.bytesToSeconds(music_.positionBytes()));

    // The panels first: the edits, drags and scrubs they take in reach the
    // show drawn below in this same frame, not one frame later.
    window_.beginUi();
    const EditorLayout layout = editorLayout(float(window_.width()), float(window_.height()));
    previewPanel(layout.preview, t);
    parametersPanel(layout.parameters);
    timelinePanel(layout.timeline, t);
    graphPanel(layout.graph);
    curvePanel(layout.curve, t);

    const float drawn = frameTime(music_.bytesToSeconds(music_.positionBytes()));
    if (pendingPick_) {
        pick(pendingPick_->first, pendingPick_->second, drawn);
        pendingPick_.reset();
    }
    drawPreview(drawn);

    // Frame buffer 0 is cleared only after the preview's copy was taken from it, then the UI is
    // drawn over it.
    const GlFunctions& gl = window_.context().gl;
    gl.Viewport(0, 0, window_.width(), window_.height());
    gl.ClearColor(0.08f, 0.08f, 0.09f, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window_.endUi();
    window_.present();
    return true;
}

void Editor::drawPreview(float showTime) {
    PreviewStamp stamp{&session_.project(), showTime, session_.changes(), {}};
    for (const auto& track : session_.project().tracks) {
        for (const auto& clip : track->clips) stamp.clipTimes.insert(stamp.clipTimes.end(), {clip->start, clip->end});
    }
    // Float time and the change counter must both match exactly; any clip moved or resized changes
    // clipTimes and forces a redraw.
    if (stamp == previewStamp_) return;
    previewStamp_ = std::move(stamp);
    const GlFunctions& gl = window_.context().gl;
    gl.Viewport(0, 0, previewWidth_, previewHeight_);
    drawShowFrame(session_.project(), showTime);
    // The frame code draws into frame buffer 0; the preview keeps a copy,
    // which the panels show scaled while frame buffer 0 is drawn over.
    gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
    gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, previewFramebuffer_.name());
    // Source and target are the same size, so the copy is pixel for pixel.
    gl.BlitFramebufferEXT(0, 0, previewWidth_, previewHeight_, 0, 0, previewWidth_, previewHeight_,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void Editor::pick(int32_t x, int32_t y, float showTime) {
    window_.context().gl.Viewport(0, 0, previewWidth_, previewHeight_);
    const PickedOperator picked = pickOperator(session_.project(), showTime, x, y, previewHeight_);
    if (!picked.op) {
        status_ = "no clip drew there";
        return;
    }
    selection_.track = picked.track;
    selection_.clip = picked.clip;
    selection_.op = -1;
    std::span<const std::unique_ptr<Operator>> live = session_.project().operators();
    // Finds the picked operator's project index by pointer; with no match the selection keeps -1
    // for the operator.
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i].get() == picked.op) selection_.op = int32_t(i);
    }
    const ShowModel& show = session_.show();
    std::string clip = "clip " + std::to_string(picked.clip);
    // Names the clip by its operator reference in the source when the indices fit the show model,
    // otherwise by its number.
    if (size_t(picked.track) < show.tracks.size() && size_t(picked.clip) < show.tracks[size_t(picked.track)].clips.size()) {
        clip = "clip " + referenceText(show.tracks[size_t(picked.track)].clips[size_t(picked.clip)].op);
    }
    status_ = "picked track " + std::to_string(picked.track) + ", " + clip;
    if (selection_.op >= 0 && size_t(selection_.op) < session_.operators().size())
        status_ += ", " + displayName(show, *session_.operators()[size_t(selection_.op)]);
}

void Editor::previewPanel(const PanelRect& rect, float showTime) {
    beginPanel("Preview", rect);
    char line[160];
    std::snprintf(line, sizeof line, "%.3f s%s%s", showTime, music_.paused() ? "  paused" : "",
                  session_.unsaved() ? "  (unsaved)" : "");
    std::string readout = line;
    if (std::optional<LoopRange> loop = controls_.loop()) {
        std::snprintf(line, sizeof line, "  loop %.3f to %.3f s", music_.bytesToSeconds(loop->start),
                      music_.bytesToSeconds(loop->end));
        readout += line;
    }
    if (session_.tempo()) {
        // Whole beats since the start, in bars of 4 counted from zero: 9.5 beats gives beat 9,
        // shown as bar 2 beat 1.
        const int64_t beat = int64_t(showTime / secondsPerBeat(*session_.tempo()));
        std::snprintf(line, sizeof line, "  bar %lld beat %lld", static_cast<long long>(beat / 4),
                      static_cast<long long>(beat % 4));
        readout += line;
    }
    ImGui::TextUnformatted(readout.c_str());
    const ImVec2 room = ImGui::GetContentRegionAvail();
    // One text line is kept free below the image for the status.
    const float roomHeight = room.y - ImGui::GetTextLineHeightWithSpacing();
    // The smaller ratio fits both sides and keeps the aspect: room 880 x 440 for 1280 x 720 gives
    // min(0.6875, 0.611), an image of about 782 x 440, centred with about 49 pixels on each side.
    const float scale = std::min(room.x / float(previewWidth_), roomHeight / float(previewHeight_));
    const ImVec2 size(float(previewWidth_) * scale, float(previewHeight_) * scale);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room.x - size.x) / 2);
    // GL's rows run bottom to top.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::Image(reinterpret_cast<ImTextureID>(intptr_t(previewTexture_.name())), size, ImVec2(0, 1), ImVec2(1, 0));
    if (ImGui::IsItemClicked()) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        // The click is turned into show pixels from the image's top-left corner by dividing by
        // scale; it is picked later in frame, after every panel has run.
        pendingPick_ = {int32_t((mouse.x - corner.x) / scale), int32_t((mouse.y - corner.y) / scale)};
    }
    ImGui::TextUnformatted(status_.c_str());
    ImGui::End();
}

}  // namespace tarnwick
