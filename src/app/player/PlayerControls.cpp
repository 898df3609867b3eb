#include "app/player/PlayerControls.h"

#include "platform/audio/Music.h"

#include <algorithm>

namespace tarnwick {

PlayerRequest PlayerControls::press(const KeyPress& press) {
    const int32_t step = press.shift ? 10 : 1;
    switch (press.key) {
    case Key::Left:
        seekBySeconds(-step);
        return PlayerRequest::None;
    case Key::Right:
        seekBySeconds(step);
        return PlayerRequest::None;
    case Key::Home:
        seekTo(0);
        return PlayerRequest::None;
    case Key::Comma:
        stepFrames(-1);
        return PlayerRequest::None;
    case Key::Period:
        stepFrames(1);
        return PlayerRequest::None;
    default:
        break;
    }
    if (press.repeat) return PlayerRequest::None;
    switch (press.key) {
    case Key::Space:
        if (music_.paused()) {
            music_.resume();
        } else {
            music_.pause();
        }
        break;
    case Key::LeftBracket:
        setLoopStart();
        break;
    case Key::RightBracket:
        setLoopEnd();
        break;
    case Key::Backslash:
        clearLoop();
        break;
    case Key::L:
        cycleLoop();
        break;
    case Key::I:
        readoutShown_ = !readoutShown_;
        break;
    case Key::M:
        music_.setMuted(!music_.muted());
        break;
    case Key::Q:
        return PlayerRequest::Quit;
    case Key::F:
        return PlayerRequest::ToggleFullScreen;
    case Key::S:
        return PlayerRequest::SaveFrame;
    default:
        break;
    }
    return PlayerRequest::None;
}

// Only playing across the end goes back: a seek beyond it leaves the range.
void PlayerControls::update() {
    int64_t position = music_.positionBytes();
    if (loopEnd_ && lastPosition_ <= *loopEnd_ && position >= *loopEnd_) {
        music_.seek(loopStart_);
        position = music_.positionBytes();
    }
    lastPosition_ = position;
}

void PlayerControls::seekTo(int64_t bytes) {
    const int64_t last = std::max(int64_t(0), music_.lengthBytes() - music_.frameBytes());
    music_.seek(std::clamp(bytes, int64_t(0), last));
    lastPosition_ = music_.positionBytes();
}

void PlayerControls::seekToSeconds(double seconds) { seekTo(music_.secondsToBytes(seconds)); }

std::optional<LoopRange> PlayerControls::loop() const {
    if (!loopEnd_) return std::nullopt;
    return LoopRange{loopStart_, *loopEnd_};
}

void PlayerControls::seekBySeconds(int32_t seconds) {
    seekTo(music_.positionBytes() + int64_t(seconds) * music_.sampleRate() * music_.frameBytes());
}

// Frames lie at whole multiples of the step in milliseconds, the unit of the
// frame time; a step back from between two frames goes to the one before.
void PlayerControls::stepFrames(int32_t frames) {
    music_.pause();
    constexpr int64_t frameMs = 1000 / STEP_FRAMES_PER_SECOND;
    const int64_t now = music_.positionMilliseconds();
    int64_t frame = now / frameMs;
    if (frames < 0 && now % frameMs != 0) ++frame;
    frame = std::max(int64_t(0), frame + frames);
    seekToSeconds(double(frame * frameMs) / 1000.0);
}

// A start at or after the end leaves no range: the end goes.
void PlayerControls::setLoopStart() {
    loopStart_ = music_.positionBytes();
    loopStartSet_ = true;
    if (loopEnd_ && *loopEnd_ <= loopStart_) loopEnd_.reset();
}

// An end at or before the start makes the range begin at the start of the
// show instead; an end at the very start sets nothing.
void PlayerControls::setLoopEnd() {
    const int64_t position = music_.positionBytes();
    if (position == 0) return;
    if (position <= loopStart_) loopStart_ = 0;
    loopEnd_ = position;
    // Standing on the end counts as reaching it: the range starts over.
    lastPosition_ = position;
}

void PlayerControls::clearLoop() {
    loopStart_ = 0;
    loopStartSet_ = false;
    loopEnd_.reset();
}

void PlayerControls::cycleLoop() {
    if (loopEnd_) {
        clearLoop();
    } else if (loopStartSet_) {
        setLoopEnd();
    } else {
        setLoopStart();
    }
}

}  // namespace tarnwick
