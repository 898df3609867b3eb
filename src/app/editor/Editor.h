// Editor: the show editor's window one frame at a time: the player's keys on
// the music clock, the show drawn at the playhead by the player's own frame
// code into the preview, and the panels around it (timeline, parameters,
// graph) through which the author selects and edits.
#pragma once

#include "app/editor/EditorSession.h"
#include "app/editor/TimelineLayout.h"
#include "app/editor/Waveform.h"
#include "app/player/PlayerControls.h"
#include "platform/gl/GlObject.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class EditorWindow;
class MusicClock;

// Where each panel lies in the window, in pixels from the top left.
struct PanelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// Begins one of the editor's fixed panels (an ImGui window) at rect; with
// ownWheel the panel's drawing takes the mouse wheel itself and no scroll bar
// shows. End it with ImGui::End().
void beginPanel(const char* title, const PanelRect& rect, bool ownWheel = false);

struct EditorLayout {
    PanelRect preview;
    PanelRect parameters;
    PanelRect timeline;
    PanelRect graph;
    PanelRect curve;
};

// The panels of a window of this size: preview and parameters side by side
// on top, the timeline across the middle, the graph and the curve editor
// below.
EditorLayout editorLayout(float width, float height);

// What the author has selected.
struct EditorSelection {
    // In project order (EditorSession::operators), -1 for none.
    int32_t op = -1;
    // A clip by track and place, -1 for none.
    int32_t track = -1;
    int32_t clip = -1;
};

class Editor {
public:
    // The window's context and a render context of the show's size must be
    // current; the session's project draws at that size.
    Editor(EditorWindow& window, MusicClock& music, EditorSession& session, Waveform waveform);
    ~Editor();

    // Starts the music, paused at the start.
    void start();
    // Keys, drawing, panels, presenting. False once the window was closed.
    bool frame();

    EditorSelection& selection() { return selection_; }
    PlayerControls& controls() { return controls_; }
    EditorSession& session() { return session_; }
    // The last message for the author (an edit refused, a file saved).
    const std::string& status() const { return status_; }

private:
    // Draws the show at the playhead into the preview, unless the preview
    // already shows the show as it stands at that time.
    void drawPreview(float showTime);
    // Selects the clip (and its operator) that drew a pixel of the preview.
    void pick(int32_t x, int32_t y, float showTime);
    void previewPanel(const PanelRect& rect, float showTime);
    void timelinePanel(const PanelRect& rect, float showTime);
    void parametersPanel(const PanelRect& rect);
    void graphPanel(const PanelRect& rect);
    void curvePanel(const PanelRect& rect, float showTime);
    // Writes a clip's new times into the source; a refused edit puts the
    // live clip back where it was.
    void commitClipTimes(int32_t track, int32_t clip, ClipSpan original, ClipSpan moved);
    // Writes a parameter's value into the source (text in the format's
    // syntax); the live operator already shows it.
    void commitParameter(int32_t projectIndex, const std::string& parameter, const std::string& text);
    // Save, undo and redo.
    void runCommands();
    // Takes in what another editor changed on disk, as --watch does.
    void followDisk();
    // A time as the source would write it: in bars and beats when it lies
    // on the beat of the source's tempo, otherwise in seconds.
    std::string timeText(double seconds) const;
    void report(const Expected<void, Error>& outcome, const std::string& done);

    EditorWindow& window_;
    MusicClock& music_;
    EditorSession& session_;
    Waveform waveform_;
    PlayerControls controls_;
    EditorSelection selection_;
    std::string status_;
    std::chrono::steady_clock::time_point lastDiskCheck_{};
    TimelineView timelineView_;
    // How far the timeline's tracks are scrolled down, in pixels.
    float timelineTrackScroll_ = 0;
    // What the preview was last drawn from: the project, the time, the
    // session's changes and every clip's times. A show at the same time
    // draws the same picture, so a paused editor with nothing changed draws
    // only its panels, and an edit's frame starts at once.
    struct PreviewStamp {
        const Project* project = nullptr;
        float time = -1;
        uint64_t changes = 0;
        std::vector<float> clipTimes;
        bool operator==(const PreviewStamp&) const = default;
    };
    PreviewStamp previewStamp_;
    GlTexture previewTexture_;
    GlFramebuffer previewFramebuffer_;
    int32_t previewWidth_ = 0;
    int32_t previewHeight_ = 0;
    // A clip drag in progress: which clip, which part, its times before.
    struct ClipDrag {
        int32_t track = 0;
        int32_t clip = 0;
        ClipGrip grip = ClipGrip::Body;
        ClipSpan original;
    };
    std::optional<ClipDrag> clipDrag_;
    // The curve in the curve editor: its operator in project order and its
    // address for the edit model.
    struct CurveChoice {
        int32_t op = -1;
        CurveAddress address;
    };
    std::optional<CurveChoice> curve_;
    struct KeyDrag {
        size_t key = 0;
    };
    std::optional<KeyDrag> keyDrag_;
    // A click in the preview, in the show's pixels, picked before the next
    // frame is drawn.
    std::optional<std::pair<int32_t, int32_t>> pendingPick_;
    // Graph view: pan in pixels, zoom factor, and the clip operator it was
    // fitted to.
    const OperatorNode* graphRoot_ = nullptr;
    float graphPanX_ = 0;
    float graphPanY_ = 0;
    float graphZoom_ = 1;
};

}  // namespace tarnwick
