/*
 * Tests that decodeOggVorbis, decodeOggVorbisFile and checkOggVorbisFile read back what
 * encodeOggVorbis writes, within an error bound for a lossy codec, and refuse damaged streams and
 * unreadable files with an error naming the file. Helpers build the signals: a sine tone with a
 * pitch for each channel, and seeded noise that spreads over many Ogg pages. The damage cases cut
 * and corrupt the noise stream at page starts found by scanning for "OggS". MusicFileTest gives
 * each test its own temporary directory for encoded files.
 */
#include "platform/audio/MusicDecoder.h"

#include "platform/audio/OggEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

// Each channel a sine of its own pitch (440 Hz, 660 Hz, ...) at half scale,
// so swapped or dropped channels show.
std::vector<int16_t> tone(int64_t frames, const PcmFormat& format) {
    std::vector<int16_t> samples(size_t(frames * format.channels));
    for (int64_t frame = 0; frame < frames; ++frame) {
        for (int32_t channel = 0; channel < format.channels; ++channel) {
            // Channel 0 is 440 Hz, channel 1 660 Hz, channel 2 880 Hz and channel 3 1100 Hz.
            double frequency = 440.0 * (1.0 + 0.5 * channel);
            // 6.283185307179586 is 2π; half scale keeps samples within about ±16384.
            double value = 0.5 * std::sin(6.283185307179586 * frequency * double(frame) / format.sampleRate);
            // Samples interleave frame by frame: frame f, channel c sits at index f × channels +
            // c.
            samples[size_t(frame * format.channels + channel)] = int16_t(std::lround(value * 32767.0));
        }
    }
    return samples;
}

std::vector<uint8_t> encodedTone(int64_t frames, const PcmFormat& format) {
    Expected<std::vector<uint8_t>, Error> encoded = encodeOggVorbis(tone(frames, format), format);
    EXPECT_TRUE(encoded) << encoded.error().message;
    // A failed encode is recorded by the EXPECT and gives no bytes, so the caller's decode fails
    // rather than reading a bad value.
    return encoded ? *encoded : std::vector<uint8_t>();
}

// The error of one channel relative to its signal, both as RMS.
double relativeError(const std::vector<int16_t>& expected, const std::vector<int16_t>& actual, int32_t channels,
                     int32_t channel) {
    double signal = 0.0;
    double error = 0.0;
    // Starts at the channel's index and strides by the channel count, so only that channel's
    // samples enter the sums; the sample counts cancel, leaving RMS error over RMS signal.
    for (size_t index = size_t(channel); index < expected.size(); index += size_t(channels)) {
        double difference = double(actual[index]) - double(expected[index]);
        signal += double(expected[index]) * double(expected[index]);
        error += difference * difference;
    }
    return std::sqrt(error / signal);
}

// Noise compresses badly, so even a short stream spans many pages.
std::vector<uint8_t> encodedNoise(int64_t frames) {
    std::vector<int16_t> samples(size_t(frames * 2));
    uint32_t state = 12345;
    for (int16_t& sample : samples) {
        // A linear congruential generator with a fixed seed, so every run encodes the same noise.
        state = state * 1664525u + 1013904223u;
        // The top 16 bits, shifted to -32768..32767 and divided by 4, give samples in -8192..8191.
        sample = int16_t((int32_t(state >> 16) - 32768) / 4);
    }
    return encodeOggVorbis(samples, {44100, 2}).value();
}

// Byte offsets at which Ogg pages start.
std::vector<size_t> pageStarts(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> starts;
    // A page starts wherever "OggS" appears; the bound stops the scan four bytes from the end.
    for (size_t offset = 0; offset + 4 <= bytes.size(); ++offset) {
        if (std::memcmp(bytes.data() + offset, "OggS", 4) == 0) starts.push_back(offset);
    }
    return starts;
}

TEST(MusicDecoderTest, DecodesWhatWasEncoded) {
    struct Case {
        const char* name;
        PcmFormat format;
        int64_t frames;
    };
    const Case cases[] = {
        {"stereo 44.1 kHz", {44100, 2}, 11025},
        {"mono 22.05 kHz", {22050, 1}, 5000},
        // Shorter than one Vorbis block.
        {"a few frames", {44100, 2}, 100},
        {"four channels 48 kHz", {48000, 4}, 4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> original = tone(c.frames, c.format);
        Expected<DecodedMusic, Error> decoded = decodeOggVorbis(encodedTone(c.frames, c.format), "tone.ogg");
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded->sampleRate, c.format.sampleRate);
        EXPECT_EQ(decoded->channels, c.format.channels);
        // ASSERT, since the per-channel comparison below indexes both sample vectors by the
        // original's length.
        ASSERT_EQ(decoded->frameCount(), c.frames);
        EXPECT_DOUBLE_EQ(decoded->durationSeconds(), double(c.frames) / c.format.sampleRate);
        // Lossy, but a clean tone comes back close; the bound leaves room for
        // the encoder's ramp-in on very short input.
        for (int32_t channel = 0; channel < c.format.channels; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_LT(relativeError(original, decoded->samples, c.format.channels, channel), 0.1);
        }
    }
}

TEST(MusicDecoderTest, RejectsDamagedStreams) {
    const std::vector<uint8_t> good = encodedNoise(22050);
    const std::vector<size_t> pages = pageStarts(good);
    // At least four pages are needed, because the damage cases use the last two page starts and
    // cut inside the headers at byte 60.
    ASSERT_GE(pages.size(), 4u);
    // cut(n) keeps only the first n bytes.
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(size)); };
    std::vector<uint8_t> flipped = good;
    // The midpoint between the last two page starts lies inside the second-to-last page; XOR with
    // 0x55 changes that byte.
    flipped[(pages[pages.size() - 2] + pages.back()) / 2] ^= 0x55;
    std::vector<uint8_t> trailing = good;
    // Eight bytes after the end page must still make the whole stream fail.
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7, 8});

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(4096, 0xA7)},
        {"cut inside the headers", cut(60)},
        {"cut inside an audio page", cut(good.size() - 10)},
        {"cut at a page boundary before the end page", cut(pages.back())},
        {"a damaged byte inside a page", flipped},
        {"garbage after the end page", trailing},
        {"a stream with no audio", encodeOggVorbis({}, {44100, 2}).value()},
    };
    // Every case must fail as BadAudio, with the name passed to decodeOggVorbis as the error's
    // file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expected<DecodedMusic, Error> decoded = decodeOggVorbis(c.bytes, "broken.ogg");
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, ErrorKind::BadAudio);
        EXPECT_EQ(decoded.error().place.file, "broken.ogg") << describe(decoded.error());
    }
}

class MusicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("music-decoder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path write(const char* name, const std::vector<uint8_t>& bytes) {
        std::filesystem::path path = directory_ / name;
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    std::filesystem::path directory_;
};

TEST_F(MusicFileTest, ReadsAFile) {
    std::filesystem::path path = write("tone.ogg", encodedTone(4410, {44100, 2}));
    Expected<DecodedMusic, Error> decoded = decodeOggVorbisFile(path);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->frameCount(), 4410);
    Expected<MusicSummary, Error> checked = checkOggVorbisFile(path);
    ASSERT_TRUE(checked) << checked.error().message;
    // checkOggVorbisFile must report the same 4410 frames, 44100 Hz and two channels that decoding
    // gives.
    EXPECT_EQ(checked->frames, 4410);
    EXPECT_EQ(checked->sampleRate, 44100);
    EXPECT_EQ(checked->channels, 2);
}

TEST_F(MusicFileTest, FileErrorsNameTheFile) {
    std::vector<uint8_t> tone = encodedTone(4410, {44100, 2});
    struct Case {
        const char* name;
        std::filesystem::path path;
        ErrorKind error;
    };
    // Half a valid file is BadAudio, while the fixture's own directory exists but cannot be read
    // as a file and is FileUnreadable.
    const Case cases[] = {
        {"missing", directory_ / "absent.ogg", ErrorKind::FileMissing},
        {"a directory", directory_, ErrorKind::FileUnreadable},
        {"corrupt", write("cut.ogg", std::vector<uint8_t>(tone.begin(), tone.begin() + ptrdiff_t(tone.size() / 2))),
         ErrorKind::BadAudio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expected<DecodedMusic, Error> decoded = decodeOggVorbisFile(c.path);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, c.error);
        EXPECT_EQ(decoded.error().place.file, c.path.string()) << describe(decoded.error());
        // Checking a track refuses what decoding it refuses.
        Expected<MusicSummary, Error> checked = checkOggVorbisFile(c.path);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().kind, c.error);
        EXPECT_EQ(checked.error().place.file, c.path.string());
    }
}

}  // namespace
}  // namespace tarnwick
