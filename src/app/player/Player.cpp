#include "app/player/Player.h"

#include "core/Project.h"
#include "platform/audio/Music.h"
#include "platform/window/AppWindow.h"
#include "platform/window/ScreenOverlay.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"

#include <cstdio>
#include <ostream>
#include <vector>

namespace tarnwick {

namespace {

std::string formatted(const char* format, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

Player::Player(AppWindow& window, MusicClock& music, Project& show)
    : window_(window), music_(music), show_(&show), controls_(music) {}

Player::Player(AppWindow& window, MusicClock& music, std::unique_ptr<Project> show)
    : Player(window, music, *show) {
    owned_ = std::move(show);
}

Player::~Player() = default;

void Player::watch(ShowWatcher& watcher, std::ostream& err) {
    watcher_ = &watcher;
    err_ = &err;
}

void Player::start(double fromSeconds) {
    prepareFrameState();
    music_.start();
    if (fromSeconds > 0) controls_.seekToSeconds(fromSeconds);
}

bool Player::frame() {
    if (window_.pumpMessages() == WindowEvents::QuitRequested) return false;
    for (const KeyPress& press : window_.takeKeyPresses()) controls_.press(press);
    controls_.update();
    reloadIfChanged();
    if (!music_.isActive()) return false;
    const float t = frameTime(music_.bytesToSeconds(music_.positionBytes()));
    drawShowFrame(show(), t);
    drawOverlay(t);
    window_.present();
    return true;
}

void Player::reloadIfChanged() {
    if (!watcher_) return;
    std::optional<ShowWatcher::Reload> reload = watcher_->poll();
    if (!reload) return;
    if (*reload) {
        // The old show goes only once the new one has loaded.
        owned_ = std::move(**reload);
        show_ = owned_.get();
        if (!reloadError_.empty()) *err_ << "tarnwick: " << watcher_->path().string() << ": good again, reloaded\n";
        reloadError_.clear();
        return;
    }
    reloadError_ = describe(reload->error());
    *err_ << "tarnwick: " << reloadError_ << "\n"
          << "tarnwick: the last good version goes on playing\n";
}

void Player::drawOverlay(float showTime) {
    const std::chrono::nanoseconds now = steadyTime();
    if (lastFrameAt_) {
        double seconds = std::chrono::duration<double>(now - *lastFrameAt_).count();
        frameSeconds_ = frameSeconds_ > 0 ? frameSeconds_ * 0.9 + seconds * 0.1 : seconds;
    }
    lastFrameAt_ = now;

    std::vector<OverlayPanel> panels;
    if (controls_.readoutShown()) {
        std::string text = formatted("%.3f s", showTime);
        if (music_.paused()) text += "  paused";
        if (frameSeconds_ > 0) text += formatted("\n%.1f ms  %.0f fps", frameSeconds_ * 1000, 1 / frameSeconds_);
        if (std::optional<LoopRange> loop = controls_.loop()) {
            text += formatted("\nloop %.3f to %.3f s", music_.bytesToSeconds(loop->start),
                              music_.bytesToSeconds(loop->end));
        }
        panels.push_back({std::move(text), OverlayPlace::TopLeft, OverlayTone::Info});
    }
    if (!reloadError_.empty()) panels.push_back({reloadError_, OverlayPlace::Bottom, OverlayTone::Error});
    if (panels.empty()) return;
    if (!overlay_) overlay_ = std::make_unique<ScreenOverlay>(window_.width(), window_.height());
    overlay_->draw(panels);
}

}  // namespace tarnwick
