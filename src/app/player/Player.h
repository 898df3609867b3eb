// Player: the playback loop one frame at a time: the window's events and
// keys, a watched show swapped in when its files change, the show drawn at
// the music's time, and the texts over it (the readout, a reload error).
#pragma once

#include "app/player/PlayerControls.h"
#include "app/player/ShowWatcher.h"

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

class AppWindow;
class MusicClock;
class PostAntiAliasing;
class Project;
class ScreenOverlay;

class Player {
public:
    // The window's context and a render context for it must be current; the
    // project (show) stays the caller's.
    Player(AppWindow& window, MusicClock& music, Project& show);
    // The same, owning the show, which goes as soon as a new version replaces
    // it.
    Player(AppWindow& window, MusicClock& music, std::unique_ptr<Project> show);
    ~Player();

    // From the next frame on, a new version of the watched show replaces the
    // one playing at the same music position, each said on err in a line
    // naming the file; a version that fails keeps the last good one playing,
    // and its error shows on screen (the first lines) and goes whole to err,
    // until a good version arrives. While watching, the show starts over
    // when the music ends instead of ending.
    void watch(ShowWatcher& watcher, std::ostream& err);
    // The files S saves are named after this (the show's file name without
    // its extension) and the time: "name-12.345s.png", in the current
    // folder; their paths, and why one could not be written, go to err.
    void nameFrames(std::string name, std::ostream& err);

    // From the next frame on, every frame goes through the post-process
    // anti-aliasing pass before anything is drawn over it or saved of it.
    void usePostAntiAliasing();

    // Sets the frame state up and starts the music at a position in seconds.
    void start(double fromSeconds = 0);
    // Keys, reload, drawing, presenting. False, with nothing drawn, once the
    // music has ended (unless watching) or the user asked to quit (Escape,
    // Q, closing the window).
    bool frame();

    // One key as the window reports it: the controls' part, then what they
    // ask of the player (full screen, saving the frame at the next frame).
    // False when it asks to quit.
    bool press(const KeyPress& key);

    PlayerControls& controls() { return controls_; }
    Project& show() { return *show_; }
    // The message of the last version that failed, empty while the show
    // playing is the newest.
    const std::string& reloadError() const { return reloadError_; }

    // What the screen shows of a reload error: its first lines, and a note
    // that the whole message is on standard error when it is longer.
    static std::string errorOnScreen(const std::string& message);

private:
    void reloadIfChanged();
    void saveFrame(float showTime);
    void drawOverlay(float showTime);

    AppWindow& window_;
    MusicClock& music_;
    // The one drawn, owned_ unless it is the caller's.
    Project* show_;
    std::unique_ptr<Project> owned_;
    PlayerControls controls_;
    ShowWatcher* watcher_ = nullptr;
    std::ostream* err_ = nullptr;
    std::string reloadError_;
    std::string reloadErrorShown_;
    std::string frameName_ = "tarnwick";
    std::ostream* frameErr_;
    bool saveRequested_ = false;
    std::unique_ptr<ScreenOverlay> overlay_;
    // Null without the pass.
    std::unique_ptr<PostAntiAliasing> antiAliasing_;
    std::optional<std::chrono::nanoseconds> lastFrameAt_;
    // Smoothed, in seconds.
    double frameSeconds_ = 0;
};

}  // namespace tarnwick
