// PlayerControls: what the keys do while a show plays: pause, seeking, frame
// steps, a loop range, muting and the on-screen readout. Everything moves the
// music clock, which stays the only clock; what the clock cannot do (quit,
// full screen, saving the frame) is handed back as a request. Nothing here
// knows a windowing library.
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

// What a key asks of whoever shows the picture.
enum class PlayerRequest {
    None,
    Quit,
    ToggleFullScreen,
    // The picture at the current time, to a PNG file.
    SaveFrame,
};

class PlayerControls {
public:
    // Frame steps move between the frames of this rate, export's default,
    // so a step lands on a frame an export draws.
    static constexpr int32_t STEP_FRAMES_PER_SECOND = 25;

    // The clock must have been started.
    explicit PlayerControls(MusicClock& music) : music_(music) {}

    // Space pauses and resumes; Left and Right seek 1 s (10 s with Shift);
    // Home goes to the start; , and . pause and step one frame back and
    // forward; [ and ] set the start and end of the loop range at the current
    // position, \ clears it, and L does each in turn (start, end, clear);
    // I shows or hides the readout; M mutes and unmutes; Q asks to quit, F
    // for full screen and S for the frame to be saved. Held keys repeat
    // seeks and steps, not toggles.
    PlayerRequest press(const KeyPress& press);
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
    void stepFrames(int32_t frames);
    void setLoopStart();
    void setLoopEnd();
    void clearLoop();
    void cycleLoop();

    MusicClock& music_;
    bool readoutShown_ = false;
    int64_t loopStart_ = 0;
    // The start was set by a key, so L sets the end next.
    bool loopStartSet_ = false;
    std::optional<int64_t> loopEnd_;
    // The position the last update or seek left, to tell playing across the
    // loop's end from seeking across it.
    int64_t lastPosition_ = 0;
};

}  // namespace tarnwick
