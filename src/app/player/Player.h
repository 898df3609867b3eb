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
    // one playing at the same music position; a version that fails keeps the
    // last good one playing, and its error shows on screen and goes to err,
    // until a good version arrives.
    void watch(ShowWatcher& watcher, std::ostream& err);

    // Sets the frame state up and starts the music at a position in seconds.
    void start(double fromSeconds = 0);
    // Keys, reload, drawing, presenting. False, with nothing drawn, once the
    // music has ended or the user asked to quit.
    bool frame();

    PlayerControls& controls() { return controls_; }
    Project& show() { return *show_; }
    // The message of the last version that failed, empty while the show
    // playing is the newest.
    const std::string& reloadError() const { return reloadError_; }

private:
    void reloadIfChanged();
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
    std::unique_ptr<ScreenOverlay> overlay_;
    std::optional<std::chrono::nanoseconds> lastFrameAt_;
    // Smoothed, in seconds.
    double frameSeconds_ = 0;
};

}  // namespace tarnwick
