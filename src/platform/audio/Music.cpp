#include "platform/audio/Music.h"

#include "base/Assert.h"
#include "base/StderrCapture.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace tarnwick {
namespace {

using std::chrono::nanoseconds;

// Frames played at sampleRate in the given time, exact to the frame and free
// of overflow for any realistic show length.
int64_t framesIn(nanoseconds elapsed, int32_t sampleRate) {
    if (elapsed <= nanoseconds::zero()) return 0;
    constexpr int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
    int64_t count = elapsed.count();
    return count / NANOSECONDS_PER_SECOND * sampleRate +
           count % NANOSECONDS_PER_SECOND * sampleRate / NANOSECONDS_PER_SECOND;
}

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports its errors itself on standard error, also later from SDL's
// audio thread (an underrun, say). The library SDL loads is the one opened
// here, so the handler set once here drops them all; without ALSA there is
// nothing to quiet.
void silenceAlsa() {
    static const bool silenced = [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(dropAlsaMessage);
        return setHandler != nullptr;
    }();
    (void)silenced;
}

class SilentMusicClock final : public MusicClock {
public:
    static constexpr int32_t SAMPLE_RATE = 44100;
    // Far beyond any show, but small enough that frame counts cannot overflow.
    static constexpr double LONGEST_SECONDS = 1.0e9;

    SilentMusicClock(double durationSeconds, MusicTimeSource now)
        : MusicClock(SAMPLE_RATE, 2),
          totalFrames_(durationSeconds > 0.0 ? int64_t(std::min(durationSeconds, LONGEST_SECONDS) * SAMPLE_RATE) : 0),
          now_(std::move(now)) {}

    void start() override {
        startedAt_ = now_();
        framesAtStart_ = 0;
        playing_ = true;
        paused_ = false;
    }
    bool isActive() const override { return playing_ && playedFrames() < totalFrames_; }
    int64_t positionBytes() const override { return playedFrames() * frameBytes(); }
    void stop() override {
        stoppedFrames_ = playedFrames();
        playing_ = false;
    }

    void seek(int64_t bytes) override {
        framesAtStart_ = std::clamp(bytes / frameBytes(), int64_t(0), totalFrames_);
        startedAt_ = now_();
    }
    void pause() override {
        if (paused_) return;
        framesAtStart_ = playedFrames();
        paused_ = true;
    }
    void resume() override {
        if (!paused_) return;
        startedAt_ = now_();
        paused_ = false;
    }
    bool paused() const override { return paused_; }
    int64_t lengthBytes() const override { return totalFrames_ * frameBytes(); }

private:
    int64_t playedFrames() const {
        if (!playing_) return stoppedFrames_;
        if (paused_) return framesAtStart_;
        return std::min(framesAtStart_ + framesIn(now_() - startedAt_, SAMPLE_RATE), totalFrames_);
    }

    int64_t totalFrames_;
    MusicTimeSource now_;
    // Playing runs on from framesAtStart_ at startedAt_; paused, it stays
    // at framesAtStart_.
    nanoseconds startedAt_{};
    int64_t framesAtStart_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    int64_t stoppedFrames_ = 0;
};

Unexpected<Error> noDevice() {
    return unexpectedError(ErrorKind::NoAudioDevice, std::string("no audio device (") + SDL_GetError() + ")");
}

// Plays through an SDL callback, which tells exactly how much the device has
// taken. The device asks for the next block while it plays the one before,
// so what is heard is taken to be the frames handed over before the latest
// request plus the time since it, capped at what the device has been given.
// This moves smoothly between requests instead of in block-sized steps.
class DeviceMusicClock final : public MusicClock {
public:
    explicit DeviceMusicClock(DecodedMusic music)
        : MusicClock(music.sampleRate, music.channels), music_(std::move(music)) {}

    ~DeviceMusicClock() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Fails with SDL's reason when no device could be opened. What the sound
    // libraries print while SDL probes them is not the program's to show.
    Expected<void, Error> openDevice() {
        silenceAlsa();
        StderrCapture quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return noDevice();
        audioStarted_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate();
        wanted.format = AUDIO_S16SYS;
        wanted.channels = Uint8(channels());
        // About 23 ms at 44.1 kHz: short enough that the picture follows the
        // sound closely.
        wanted.samples = 1024;
        wanted.callback = fill;
        wanted.userdata = this;
        // No format changes allowed: SDL converts to whatever the hardware
        // needs, so the callback always works in the track's own format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device_ == 0) return noDevice();
        return {};
    }

    void start() override {
        SDL_LockAudioDevice(device_);
        handFrom(0);
        playing_ = true;
        paused_ = false;
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 0);
    }

    bool isActive() const override {
        SDL_LockAudioDevice(device_);
        bool active = playing_ && heardFrames() < music_.frameCount();
        SDL_UnlockAudioDevice(device_);
        return active;
    }

    int64_t positionBytes() const override {
        SDL_LockAudioDevice(device_);
        int64_t frames = heardFrames();
        SDL_UnlockAudioDevice(device_);
        return frames * frameBytes();
    }

    // Sound goes on from the new position with the device's next request;
    // the block it holds already (about 23 ms) still plays out.
    void seek(int64_t bytes) override {
        SDL_LockAudioDevice(device_);
        int64_t frames = std::clamp(bytes / frameBytes(), int64_t(0), music_.frameCount());
        handFrom(frames);
        pausedFrames_ = frames;
        SDL_UnlockAudioDevice(device_);
    }

    void pause() override {
        SDL_LockAudioDevice(device_);
        if (!paused_) {
            pausedFrames_ = heardFrames();
            paused_ = true;
        }
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 1);
    }

    // Goes on from what was heard, not from what the device was handed.
    void resume() override {
        SDL_LockAudioDevice(device_);
        bool wasPaused = paused_;
        if (wasPaused) {
            handFrom(pausedFrames_);
            paused_ = false;
        }
        SDL_UnlockAudioDevice(device_);
        if (wasPaused) SDL_PauseAudioDevice(device_, 0);
    }

    bool paused() const override {
        SDL_LockAudioDevice(device_);
        bool result = paused_;
        SDL_UnlockAudioDevice(device_);
        return result;
    }

    int64_t lengthBytes() const override { return music_.frameCount() * frameBytes(); }

    void stop() override {
        SDL_PauseAudioDevice(device_, 1);
        SDL_LockAudioDevice(device_);
        stoppedFrames_ = heardFrames();
        playing_ = false;
        SDL_UnlockAudioDevice(device_);
    }

private:
    // Runs on SDL's audio thread with the device lock held.
    static void SDLCALL fill(void* opaque, Uint8* stream, int length) {
        auto* clock = static_cast<DeviceMusicClock*>(opaque);
        const int64_t frameBytes = clock->frameBytes();
        const int64_t requested = length / frameBytes;
        // Muted, the frames are handed over as silence: the clock runs on.
        const int64_t available =
            clock->muted() ? 0 : std::clamp(clock->music_.frameCount() - clock->handedFrames_, int64_t(0), requested);
        if (available > 0) {
            std::memcpy(stream, clock->music_.samples.data() + clock->handedFrames_ * clock->channels(),
                        size_t(available * frameBytes));
        }
        std::memset(stream + available * frameBytes, 0, size_t(length - available * frameBytes));
        clock->framesBeforeLastRequest_ = clock->handedFrames_;
        clock->handedFrames_ += requested;
        clock->lastRequest_ = steadyTime();
    }

    // The caller holds the device lock.
    void handFrom(int64_t frames) {
        handedFrames_ = frames;
        framesBeforeLastRequest_ = frames;
        lastRequest_ = steadyTime();
    }

    // The caller holds the device lock.
    int64_t heardFrames() const {
        if (!playing_) return stoppedFrames_;
        if (paused_) return pausedFrames_;
        int64_t estimate = framesBeforeLastRequest_ + framesIn(steadyTime() - lastRequest_, sampleRate());
        return std::min({estimate, handedFrames_, music_.frameCount()});
    }

    const DecodedMusic music_;
    bool audioStarted_ = false;
    SDL_AudioDeviceID device_ = 0;
    // Shared with the audio thread, guarded by the device lock. Handed frames
    // go on counting the silence after the end, so the estimate can reach it.
    int64_t handedFrames_ = 0;
    int64_t framesBeforeLastRequest_ = 0;
    nanoseconds lastRequest_{};
    bool playing_ = false;
    bool paused_ = false;
    int64_t pausedFrames_ = 0;
    int64_t stoppedFrames_ = 0;
};

// Fails with NoAudioDevice when there is no output to open; name places
// the error.
Expected<std::unique_ptr<MusicClock>, Error> playOnAudioDevice(DecodedMusic music, const std::string& name) {
    TARNWICK_ASSERT(music.sampleRate > 0 && music.channels > 0 && music.frameCount() > 0, "the music is empty");
    auto clock = std::make_unique<DeviceMusicClock>(std::move(music));
    if (Expected<void, Error> opened = clock->openDevice(); !opened) {
        Error error = opened.error();
        error.place.file = name;
        return unexpected(std::move(error));
    }
    return std::unique_ptr<MusicClock>(std::move(clock));
}

}  // namespace

nanoseconds steadyTime() {
    return std::chrono::duration_cast<nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::unique_ptr<MusicClock> makeSilentMusicClock(double durationSeconds, MusicTimeSource now) {
    return std::make_unique<SilentMusicClock>(durationSeconds, std::move(now));
}

namespace {

Expected<OpenedMusic, Error> openDecoded(Expected<DecodedMusic, Error> decoded, const std::string& name,
                                         MusicOutput output) {
    if (!decoded) return unexpected(std::move(decoded.error()));
    const double duration = decoded->durationSeconds();
    std::string warning;
    if (output == MusicOutput::AudioDevice) {
        auto played = playOnAudioDevice(std::move(*decoded), name);
        if (played) return OpenedMusic{std::move(*played), {}};
        warning = describe(played.error()) + "; the show runs without sound";
    }
    return OpenedMusic{makeSilentMusicClock(duration), std::move(warning)};
}

}  // namespace

Expected<OpenedMusic, Error> openMusic(const std::filesystem::path& path, MusicOutput output) {
    return openDecoded(decodeOggVorbisFile(path), path.string(), output);
}

Expected<OpenedMusic, Error> openMusic(std::span<const uint8_t> bytes, const std::string& name, MusicOutput output) {
    return openDecoded(decodeOggVorbis(bytes, name), name, output);
}

}  // namespace tarnwick
