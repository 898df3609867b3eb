/*
 * Player::frame keeps a fixed order each frame. It reads window events and keys, updates the
 * controls and polls for a reload, restarting the music when it has ended while watching. It then
 * draws the show at the music's time, optionally through the post-process pass, saves the frame
 * when asked, covers it with the overlay texts and presents. show_ points either at the caller's
 * project or at owned_, the latest version loaded.
 */
#include "app/player/Player.h"

#include "core/Project.h"
#include "platform/audio/Music.h"
#include "platform/images/PngWriter.h"
#include "platform/window/AppWindow.h"
#include "platform/window/ScreenOverlay.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"
#include "render/PostAntiAliasing.h"

#include <cstdio>
#include <iostream>
#include <ostream>
#include <vector>

namespace tarnwick {

namespace {

// Passes three doubles whatever the format uses; unused ones are ignored, and text past 127
// characters is cut.
std::string formatted(const char* format, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Enough to tell most errors whole; a long one is cut, not drawn past the
// screen.
constexpr int32_t ERROR_LINES_SHOWN = 4;
constexpr int32_t ERROR_COLUMNS_SHOWN = 240;

}  // namespace

std::string Player::errorOnScreen(const std::string& message) {
    ScreenText shown = fitToScreen(message, ERROR_LINES_SHOWN, ERROR_COLUMNS_SHOWN);
    if (shown.cut) shown.text += "\n(the whole message is on standard error)";
    return shown.text;
}

Player::Player(AppWindow& window, MusicClock& music, Project& show)
    : window_(window), music_(music), show_(&show), controls_(music), frameErr_(&std::cerr) {}

// The delegated constructor points show_ at the project first; moving the pointer into owned_
// afterwards keeps show_ pointing at the same project, now owned here.
Player::Player(AppWindow& window, MusicClock& music, std::unique_ptr<Project> show)
    : Player(window, music, *show) {
    owned_ = std::move(show);
}

Player::~Player() = default;

void Player::watch(ShowWatcher& watcher, std::ostream& err) {
    watcher_ = &watcher;
    err_ = &err;
}

void Player::nameFrames(std::string name, std::ostream& err) {
    frameName_ = std::move(name);
    frameErr_ = &err;
}

void Player::usePostAntiAliasing() { antiAliasing_ = std::make_unique<PostAntiAliasing>(); }

// The frame state is prepared before the music starts, and a positive start seeks only once the
// music runs.
void Player::start(double fromSeconds) {
    prepareFrameState();
    music_.start();
    if (fromSeconds > 0) controls_.seekToSeconds(fromSeconds);
}

bool Player::frame() {
    if (window_.pumpMessages() == WindowEvents::QuitRequested) return false;
    for (const KeyPress& key : window_.takeKeyPresses()) {
        // Keys after one that asks to quit in the same batch are not handled.
        if (!press(key)) return false;
    }
    controls_.update();
    reloadIfChanged();
    if (!music_.isActive()) {
        // Without a watcher, the music ending ends playback.
        if (!watcher_) return false;
        // The author is still at work on the show: it starts over.
        music_.start();
        controls_.seekTo(0);
    }
    const float t = frameTime(music_.bytesToSeconds(music_.positionBytes()));
    const TextureSize size{window_.width(), window_.height()};
    // The pass brackets only the show's drawing, so a saved frame is smoothed while the overlay is
    // drawn over the smoothed picture.
    if (antiAliasing_) antiAliasing_->beginFrame(size);
    drawShowFrame(show(), t);
    if (antiAliasing_) antiAliasing_->apply(size);
    if (saveRequested_) saveFrame(t);
    drawOverlay(t);
    window_.present();
    return true;
}

bool Player::press(const KeyPress& key) {
    switch (controls_.press(key)) {
    case PlayerRequest::None: break;
    case PlayerRequest::Quit: return false;
    case PlayerRequest::ToggleFullScreen: window_.toggleFullScreen(); break;
    case PlayerRequest::SaveFrame: saveRequested_ = true; break;
    }
    return true;
}

void Player::reloadIfChanged() {
    if (!watcher_) return;
    // Nothing when no change is seen; otherwise an Expected holding either the new project or why
    // it failed to load.
    std::optional<ShowWatcher::Reload> reload = watcher_->poll();
    if (!reload) return;
    if (*reload) {
        // The old show goes only once the new one has loaded.
        owned_ = std::move(**reload);
        show_ = owned_.get();
        *err_ << "tarnwick: " << watcher_->path().string() << ": reloaded\n";
        // A good version clears both texts, which drops the error panel from the overlay.
        reloadError_.clear();
        reloadErrorShown_.clear();
        return;
    }
    reloadError_ = describe(reload->error());
    reloadErrorShown_ = errorOnScreen(reloadError_);
    *err_ << "tarnwick: " << reloadError_ << "\n"
          << "tarnwick: the last good version goes on playing\n";
}

// The picture alone, before the texts go over it.
void Player::saveFrame(float showTime) {
    saveRequested_ = false;
    std::vector<uint8_t> rgba = window_.readFrame();
    // Every fourth byte is alpha; setting it to 255 makes the PNG opaque whatever the frame buffer
    // held.
    for (size_t alpha = 3; alpha < rgba.size(); alpha += 4) rgba[alpha] = 255;
    // At show time 12.3456 with the default name, the file is tarnwick-12.346s.png.
    const std::string path = frameName_ + formatted("-%.3fs.png", showTime);
    if (Expected<void, Error> written = writePng(path, window_.width(), window_.height(), rgba); !written) {
        *frameErr_ << "tarnwick: " << describe(written.error()) << "\n";
        return;
    }
    *frameErr_ << "tarnwick: frame written to " << path << "\n";
}

void Player::drawOverlay(float showTime) {
    const std::chrono::nanoseconds now = steadyTime();
    if (lastFrameAt_) {
        double seconds = std::chrono::duration<double>(now - *lastFrameAt_).count();
        // Exponential smoothing: the first interval is taken as it is, then each new one weighs
        // 0.1; at 20 ms smoothed and a 30 ms frame, 0.9*20 + 0.1*30 = 21 ms.
        frameSeconds_ = frameSeconds_ > 0 ? frameSeconds_ * 0.9 + seconds * 0.1 : seconds;
    }
    lastFrameAt_ = now;

    std::vector<OverlayPanel> panels;
    if (controls_.readoutShown()) {
        std::string text = formatted("%.3f s", showTime);
        if (music_.paused()) text += "  paused";
        // At 0.021 s this reads "21.0 ms  48 fps".
        if (frameSeconds_ > 0) text += formatted("\n%.1f ms  %.0f fps", frameSeconds_ * 1000, 1 / frameSeconds_);
        if (std::optional<LoopRange> loop = controls_.loop()) {
            text += formatted("\nloop %.3f to %.3f s", music_.bytesToSeconds(loop->start),
                              music_.bytesToSeconds(loop->end));
        }
        panels.push_back({std::move(text), OverlayPlace::TopLeft, OverlayTone::Info});
    }
    if (!reloadErrorShown_.empty()) panels.push_back({reloadErrorShown_, OverlayPlace::Bottom, OverlayTone::Error});
    // With nothing to show, the overlay is not even created.
    if (panels.empty()) return;
    // Created on first need, at the window's size at that moment.
    if (!overlay_) overlay_ = std::make_unique<ScreenOverlay>(window_.width(), window_.height());
    overlay_->draw(panels);
}

}  // namespace tarnwick
