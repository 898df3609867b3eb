// Music: the show's only clock, a music track played on the audio device or a
// silent stand-in that runs in real time; the playback loop polls its state
// and position every frame.
#pragma once

#include "base/Error.h"
#include "platform/audio/MusicDecoder.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace tarnwick {

inline constexpr const char* MUSIC_FILE_NAME = "Tarnwick.ogg";

// Positions are counted in bytes of the 16-bit interleaved PCM that is
// played, and converted to seconds with the track's own format, so a
// position in bytes means the same for every clock.
class MusicClock {
public:
    virtual ~MusicClock() = default;
    MusicClock(const MusicClock&) = delete;
    MusicClock& operator=(const MusicClock&) = delete;

    // Plays from the beginning. isActive() is true at once, so the caller
    // need not wait for playback to begin.
    virtual void start() = 0;
    // True from start() until the end of the track is heard or stop() is
    // called; false before start().
    virtual bool isActive() const = 0;
    // What the listener has heard so far, never more than the whole track
    // and never going back while playing.
    virtual int64_t positionBytes() const = 0;
    virtual void stop() = 0;

    // After start(): moves playback to a position, clamped to the track and
    // taken down to a whole frame; paused or playing stays as it was.
    virtual void seek(int64_t bytes) = 0;
    // Holds the position until resume(); isActive() stays true meanwhile.
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool paused() const = 0;
    // The whole track; the end of playback.
    virtual int64_t lengthBytes() const = 0;

    // Silences the sound without touching the clock: the position runs on.
    // Safe against the thread that plays.
    void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }

    double bytesToSeconds(int64_t bytes) const { return double(bytes) / double(bytesPerSecond()); }
    // The frame time of the playback loop: the position in seconds times
    // 1000, truncated toward zero, at most what 32 bits hold.
    int32_t positionMilliseconds() const {
        const double milliseconds = bytesToSeconds(positionBytes()) * 1000.0;
        return milliseconds < double(INT32_MAX) ? int32_t(milliseconds) : INT32_MAX;
    }

    // The first whole frame at or after a time, so that seeking to a time
    // gives exactly that frame time (positions round down to milliseconds).
    // A time past what a position holds gives the last position, past the
    // end of any track.
    int64_t secondsToBytes(double seconds) const {
        const double frames = seconds > 0 ? std::ceil(seconds * double(sampleRate_) - 1e-6) : 0.0;
        const int64_t mostFrames = INT64_MAX / frameBytes();
        return (frames < double(mostFrames) ? int64_t(frames) : mostFrames) * frameBytes();
    }
    int64_t frameBytes() const { return int64_t(channels_) * int64_t(sizeof(int16_t)); }

    int32_t sampleRate() const { return sampleRate_; }
    int32_t channels() const { return channels_; }
    int64_t bytesPerSecond() const { return int64_t(sampleRate_) * channels_ * int64_t(sizeof(int16_t)); }

protected:
    MusicClock(int32_t sampleRate, int32_t channels) : sampleRate_(sampleRate), channels_(channels) {}

private:
    int32_t sampleRate_;
    int32_t channels_;
    std::atomic<bool> muted_ = false;
};

// A monotonic time since an arbitrary origin; tests pass their own to step
// time by hand.
using MusicTimeSource = std::function<std::chrono::nanoseconds()>;
std::chrono::nanoseconds steadyTime();

// Silence that lasts durationSeconds from start(), counted as 44.1 kHz
// stereo. It keeps the show in time where no sound can or should be played.
std::unique_ptr<MusicClock> makeSilentMusicClock(double durationSeconds, MusicTimeSource now = steadyTime);

enum class MusicOutput {
    AudioDevice,
    Silent,
};

struct OpenedMusic {
    std::unique_ptr<MusicClock> clock;
    // Set when the music was asked for on the audio device but none could be
    // opened, so it runs silently: the reason, for the user to see.
    std::string warning;
};

// Decodes the file (the whole track, up front, so playback never waits for
// the codec) and plays it as asked on the default audio device, where the
// position follows what the device has consumed. When no audio device is
// available, a silent clock keeps the track's length and warning says why.
// A missing, unreadable or damaged file is an error, naming the file.
Expected<OpenedMusic, Error> openMusic(const std::filesystem::path& path = MUSIC_FILE_NAME,
                                       MusicOutput output = MusicOutput::AudioDevice);
// The same for a track held in memory (the built-in show's); name places
// errors.
Expected<OpenedMusic, Error> openMusic(std::span<const uint8_t> bytes, const std::string& name,
                                       MusicOutput output = MusicOutput::AudioDevice);

}  // namespace tarnwick
