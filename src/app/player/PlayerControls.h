// PlayerControls: what the keys do while a show plays: pause, seeking, a loop
// range and the on-screen readout. Everything moves the music clock, which
// stays the only clock; nothing here knows a windowing library.
#pragma once

#include "platform/window/KeyPress.h"

#include <cstdint>
#include <optional>

namespace tarnwick {

class MusicClock;

// Positions in the clock's bytes; the range plays from start up to end.
struct LoopRange {
    int64_t start = 0;
    int64_t end = 0;
};

class PlayerControls {
public:
    // The clock must have been started.
    explicit PlayerControls(MusicClock& music) : music_(music) {}

    // Space pauses and resumes, Left and Right seek 1 s (10 s with Shift),
    // Home goes to the start, [ and ] set the start and end of the loop
    // range at the current position and \ clears it, F shows or hides the
    // readout. Held keys repeat seeks, not toggles.
    void press(const KeyPress& press);
    // Once per frame before the time is read: having played up to the end of
    // the loop range goes back to its start (a seek past the end leaves the
    // range instead).
    void update();

    // Seeks within the track; never past its last frame, so seeking does not
    // end the show.
    void seekTo(int64_t bytes);
    void seekToSeconds(double seconds);

    bool readoutShown() const { return readoutShown_; }
    // Set once the end is; the start alone is 0 until [ moves it.
    std::optional<LoopRange> loop() const;

private:
    void seekBySeconds(int32_t seconds);
    void setLoopStart();
    void setLoopEnd();

    MusicClock& music_;
    bool readoutShown_ = false;
    int64_t loopStart_ = 0;
    std::optional<int64_t> loopEnd_;
    // The position the last update or seek left, to tell playing across the
    // loop's end from seeking across it.
    int64_t lastPosition_ = 0;
};

}  // namespace tarnwick
