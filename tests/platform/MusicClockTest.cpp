/*
 * Tests the music clocks: a silent clock from makeSilentMusicClock that counts 44.1 kHz stereo
 * 16-bit bytes from an injected time source, and the clock openMusic returns, which plays an Ogg
 * Vorbis file on an SDL device or falls back to silence. Silent-clock tests move a FakeTime by
 * hand, so every position is exact. Device tests choose SDL's driver with ScopedAudioDriver and
 * poll real time with a bounded wait. OpenMusicTest writes a quarter-second mono 22.05 kHz tone
 * for each test, and its sample rate tells a device clock from the silent one.
 */
#include "platform/audio/Music.h"

#include "base/StderrCapture.h"
#include "platform/audio/OggEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace tarnwick {
namespace {

using std::chrono::nanoseconds;

// 44.1 kHz stereo, 16 bits: what the silent clock counts in.
constexpr int64_t SILENT_BYTES_PER_FRAME = 4;

struct FakeTime {
    // Starting at 5 s rather than zero means a clock that counted from its time source's zero
    // instead of from start() would be off by 5 × 44100 = 220500 frames.
    nanoseconds now{5'000'000'000};
    MusicTimeSource source() {
        // The lambda captures this, so the FakeTime must outlive every clock given its source;
        // each test keeps both in one scope.
        return [this] { return now; };
    }
};

TEST(SilentMusicClockTest, FollowsTimeFromStartToEnd) {
    FakeTime time;
    // The end cases below expect 20 × 44100 = 882000 frames.
    std::unique_ptr<MusicClock> clock = makeSilentMusicClock(20.0, time.source());
    // Before start() the clock is inactive and at byte zero.
    EXPECT_FALSE(clock->isActive());
    EXPECT_EQ(clock->positionBytes(), 0);

    const nanoseconds startedAt = time.now;
    clock->start();
    struct Case {
        const char* name;
        nanoseconds sinceStart;
        int64_t frames;
        int32_t milliseconds;
        bool active;
    };
    // Frames truncate: 1.5 s is exactly 66150 frames, 20 µs is 0.88 frames and so 0, and 19.99999
    // s is 881999.56 frames and so 881999; from 20 s on the position stays at 882000 and the clock
    // is inactive.
    const Case cases[] = {
        {"at the start", nanoseconds(0), 0, 0, true},
        {"less than a frame in", nanoseconds(20'000), 0, 0, true},
        {"one and a half seconds", nanoseconds(1'500'000'000), 66150, 1500, true},
        // 544440 frames are 12.34557 s: milliseconds are truncated.
        {"12.3456 s", nanoseconds(12'345'600'000), 544440, 12345, true},
        {"the last frame", nanoseconds(19'999'990'000), 881999, 19999, true},
        {"the end", nanoseconds(20'000'000'000), 882000, 20000, false},
        {"past the end", nanoseconds(25'000'000'000), 882000, 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the absolute fake time from the saved start, so the cases do not depend
        // on their order.
        time.now = startedAt + c.sinceStart;
        EXPECT_EQ(clock->positionBytes(), c.frames * SILENT_BYTES_PER_FRAME);
        // Checking bytesToSeconds against frames / 44100 also pins four bytes to a frame.
        EXPECT_DOUBLE_EQ(clock->bytesToSeconds(clock->positionBytes()), double(c.frames) / 44100.0);
        EXPECT_EQ(clock->positionMilliseconds(), c.milliseconds);
        EXPECT_EQ(clock->isActive(), c.active);
    }
}

TEST(SilentMusicClockTest, StopHoldsThePositionAndStartBeginsAgain) {
    FakeTime time;
    std::unique_ptr<MusicClock> clock = makeSilentMusicClock(10.0, time.source());
    clock->start();
    time.now += std::chrono::seconds(3);
    // Stopping at 3 s freezes the position, so the further 4 s of fake time must not move it.
    clock->stop();
    time.now += std::chrono::seconds(4);
    EXPECT_FALSE(clock->isActive());
    EXPECT_EQ(clock->positionMilliseconds(), 3000);

    // A second start() begins again from byte zero rather than resuming at 3000 ms.
    clock->start();
    EXPECT_TRUE(clock->isActive());
    EXPECT_EQ(clock->positionBytes(), 0);
}

// A seek far past the end (play --start 1e15) ends playback; the byte
// count must not wrap round to the start.
TEST(SilentMusicClockTest, SeekingFarPastTheEndEndsPlayback) {
    FakeTime time;
    std::unique_ptr<MusicClock> clock = makeSilentMusicClock(10.0, time.source());
    clock->start();
    // 1e15 s is 1e15 × 176400 ≈ 1.8e20 bytes, beyond the int64 range, and 1e300 is far beyond
    // that; secondsToBytes must still exceed lengthBytes, and seek must clamp to the end.
    for (double seconds : {1e15, 1e300}) {
        SCOPED_TRACE(seconds);
        EXPECT_GT(clock->secondsToBytes(seconds), clock->lengthBytes());
        clock->seek(clock->secondsToBytes(seconds));
        EXPECT_EQ(clock->positionBytes(), clock->lengthBytes());
        EXPECT_FALSE(clock->isActive());
    }
}

TEST(SilentMusicClockTest, AnEmptyDurationIsOverAtOnce) {
    // Zero, negative and NaN durations must each give a clock that is inactive as soon as it
    // starts and stays at byte zero as time passes.
    const double durations[] = {0.0, -1.0, NAN};
    for (double duration : durations) {
        SCOPED_TRACE(duration);
        FakeTime time;
        std::unique_ptr<MusicClock> clock = makeSilentMusicClock(duration, time.source());
        clock->start();
        EXPECT_FALSE(clock->isActive());
        time.now += std::chrono::seconds(1);
        EXPECT_EQ(clock->positionBytes(), 0);
    }
}

// Chooses SDL's audio driver for the scope of a test: "dummy" plays into
// nothing at real speed; an unknown name makes every device fail to open.
class ScopedAudioDriver {
public:
    // No driver: SDL picks one.
    explicit ScopedAudioDriver(const char* driver) {
        // The pointer from getenv may not survive the setenv below, so the old value is copied
        // into a std::string; an unset variable leaves previous_ empty.
        if (const char* previous = std::getenv(VARIABLE)) previous_ = previous;
        if (driver) {
            // The final 1 overwrites any value already set.
            setenv(VARIABLE, driver, 1);
        } else {
            unsetenv(VARIABLE);
        }
    }
    ~ScopedAudioDriver() {
        // Restores the variable as found, the old value or unset, so later tests see the
        // environment the process began with.
        if (previous_) setenv(VARIABLE, previous_->c_str(), 1);
        else unsetenv(VARIABLE);
    }

private:
    static constexpr const char* VARIABLE = "SDL_AUDIODRIVER";
    std::optional<std::string> previous_;
};

class OpenMusicTest : public ::testing::Test {
protected:
    // A quarter second of a mono 22.05 kHz tone: a format the silent clock
    // does not use, so the test can tell which clock it got.
    static constexpr int64_t FRAMES = 5512;
    // 5512 frames is 0.25 × 22050 = 5512.5 truncated; a mono 16-bit frame is two bytes, so the
    // track is 11024 bytes.
    static constexpr PcmFormat FORMAT{22050, 1};

    void SetUp() override {
        // Naming the directory after the running test keeps tests from sharing or deleting one
        // another's files.
        directory_ = std::filesystem::temp_directory_path() /
                     ("open-music-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(directory_);
        std::vector<int16_t> samples(FRAMES);
        for (int64_t frame = 0; frame < FRAMES; ++frame)
            samples[size_t(frame)] = int16_t(std::lround(8000.0 * std::sin(0.125 * double(frame))));
        Expected<void, Error> written = writeOggVorbisFile(tonePath(), samples, FORMAT);
        // A failed write is a fatal failure in SetUp, so the test body does not run.
        ASSERT_TRUE(written) << written.error().message;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path tonePath() const { return directory_ / "tone.ogg"; }

    std::filesystem::path directory_;
};

TEST_F(OpenMusicTest, BadFilesAreErrorsNamingTheFile) {
    std::filesystem::path garbage = directory_ / "garbage.ogg";
    // Sixteen bytes of text, not an Ogg stream.
    std::FILE* file = std::fopen(garbage.c_str(), "wb");
    std::fputs("not music at all", file);
    std::fclose(file);

    struct Case {
        const char* name;
        std::filesystem::path path;
        ErrorKind error;
    };
    const Case cases[] = {
        {"missing", directory_ / MUSIC_FILE_NAME, ErrorKind::FileMissing},
        {"garbage", garbage, ErrorKind::BadAudio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs must report the same error, so a bad file is refused whether or not sound
        // was asked for.
        for (MusicOutput output : {MusicOutput::AudioDevice, MusicOutput::Silent}) {
            Expected<OpenedMusic, Error> opened = openMusic(c.path, output);
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error().kind, c.error);
            EXPECT_EQ(opened.error().place.file, c.path.string()) << describe(opened.error());
        }
    }
}

TEST_F(OpenMusicTest, SilenceOnRequest) {
    Expected<OpenedMusic, Error> opened = openMusic(tonePath(), MusicOutput::Silent);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(opened->warning, "");
    // 44100 is the silent clock's rate; a device clock would report the tone's 22050.
    EXPECT_EQ(opened->clock->sampleRate(), 44100);
}

TEST_F(OpenMusicTest, WithoutAnAudioDeviceTheShowRunsSilently) {
    // With no device, openMusic must succeed on the silent clock and name the file in its warning
    // instead of failing.
    ScopedAudioDriver driver("no-such-driver");
    Expected<OpenedMusic, Error> opened = openMusic(tonePath());
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_NE(opened->warning.find(tonePath().string()), std::string::npos) << opened->warning;
    EXPECT_EQ(opened->clock->sampleRate(), 44100);
    opened->clock->start();
    // The fallback clock still runs once started.
    EXPECT_TRUE(opened->clock->isActive());
}

// Whatever device the machine has, or none: the sound libraries' own
// messages never reach standard error; a missing device is the warning.
TEST_F(OpenMusicTest, TheDefaultDevicePrintsNothingOfItsOwn) {
    ScopedAudioDriver driver(nullptr);
    StderrCapture standardError;
    {
        Expected<OpenedMusic, Error> opened = openMusic(tonePath());
        ASSERT_TRUE(opened) << opened.error().message;
        opened->clock->start();
        // Fifty milliseconds lets playback run briefly on whatever device is found.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        opened->clock->stop();
    }
    EXPECT_EQ(standardError.finish(), "");
}

TEST_F(OpenMusicTest, PlaysToTheEndOnADevice) {
    ScopedAudioDriver driver("dummy");
    Expected<OpenedMusic, Error> opened = openMusic(tonePath());
    ASSERT_TRUE(opened) << opened.error().message;
    ASSERT_EQ(opened->warning, "");
    MusicClock& clock = *opened->clock;
    // A device clock counts in the file's own format, 22050 Hz mono.
    EXPECT_EQ(clock.sampleRate(), FORMAT.sampleRate);
    EXPECT_FALSE(clock.isActive());

    clock.start();
    EXPECT_TRUE(clock.isActive());
    // The track lasts a quarter second; the bound only guards against a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int64_t previous = 0;
    // Polls every 5 ms until playback ends or the 10 s bound passes, checking that the position
    // never moves backwards.
    while (clock.isActive() && std::chrono::steady_clock::now() < giveUp) {
        int64_t position = clock.positionBytes();
        EXPECT_GE(position, previous);
        previous = position;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(clock.isActive());
    // Playback ends exactly at the track's end: 5512 frames × 2 bytes = 11024, and 5512 / 22050 s
    // is 249.98 ms, truncated to 249.
    EXPECT_EQ(clock.positionBytes(), FRAMES * 2);
    EXPECT_EQ(clock.positionMilliseconds(), 249);
    // stop() after the end keeps the position at the end.
    clock.stop();
    EXPECT_EQ(clock.positionBytes(), FRAMES * 2);
}

TEST_F(OpenMusicTest, ADevicePausesAndSeeksWhereAsked) {
    ScopedAudioDriver driver("dummy");
    Expected<OpenedMusic, Error> opened = openMusic(tonePath());
    ASSERT_TRUE(opened) << opened.error().message;
    ASSERT_EQ(opened->warning, "");
    MusicClock& clock = *opened->clock;
    // 5512 frames × 2 bytes = 11024.
    EXPECT_EQ(clock.lengthBytes(), FRAMES * 2);
    clock.start();
    clock.pause();
    EXPECT_TRUE(clock.paused());
    // Paused, the position holds and playback goes on.
    clock.seek(4000 * 2 + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Pausing does not end playback, so the clock stays active.
    EXPECT_TRUE(clock.isActive());
    EXPECT_EQ(clock.positionBytes(), 4000 * 2);
    // Beyond the end is the end.
    clock.seek(FRAMES * 4);
    EXPECT_EQ(clock.positionBytes(), FRAMES * 2);
    // Seeking back to zero and resuming plays the whole track, which must again end at 11024.
    clock.seek(0);
    clock.resume();
    EXPECT_FALSE(clock.paused());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (clock.isActive() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(clock.positionBytes(), FRAMES * 2);
    clock.stop();
}

TEST_F(OpenMusicTest, StoppingADeviceEndsPlayback) {
    ScopedAudioDriver driver("dummy");
    Expected<OpenedMusic, Error> opened = openMusic(tonePath());
    ASSERT_TRUE(opened) << opened.error().message;
    opened->clock->start();
    opened->clock->stop();
    EXPECT_FALSE(opened->clock->isActive());
    int64_t stoppedAt = opened->clock->positionBytes();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The position read at stop must not change in the next 50 ms, so the device no longer
    // advances it.
    EXPECT_EQ(opened->clock->positionBytes(), stoppedAt);
}

}  // namespace
}  // namespace tarnwick
