#include "app/player/PlayerControls.h"

#include "platform/audio/Music.h"

#include <algorithm>

namespace tarnwick {

void PlayerControls::press(const KeyPress& press) {
    const int32_t step = press.shift ? 10 : 1;
    switch (press.key) {
    case Key::Left:
        seekBySeconds(-step);
        return;
    case Key::Right:
        seekBySeconds(step);
        return;
    case Key::Home:
        seekTo(0);
        return;
    default:
        break;
    }
    if (press.repeat) return;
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
        loopStart_ = 0;
        loopEnd_.reset();
        break;
    case Key::F:
        readoutShown_ = !readoutShown_;
        break;
    default:
        break;
    }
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

// A start at or after the end leaves no range: the end goes.
void PlayerControls::setLoopStart() {
    loopStart_ = music_.positionBytes();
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

}  // namespace tarnwick
