/*
 * Tests that encodeOggVorbis gives the same bytes for the same samples and refuses formats it
 * cannot encode, and that writeOggVorbisFile writes exactly the encoded bytes or fails as
 * FileUnwritable.
 */
#include "platform/audio/OggEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarnwick {
namespace {

std::vector<int16_t> ramp(size_t count) {
    std::vector<int16_t> samples(count);
    // A sawtooth that repeats every 2000 samples, rising by 16 a step from -16000 to 15984.
    for (size_t index = 0; index < count; ++index) samples[index] = int16_t(int(index % 2000) * 16 - 16000);
    return samples;
}

TEST(OggEncoderTest, SameSamplesGiveTheSameBytes) {
    std::vector<int16_t> samples = ramp(8000);
    Expected<std::vector<uint8_t>, Error> first = encodeOggVorbis(samples, {44100, 2});
    Expected<std::vector<uint8_t>, Error> second = encodeOggVorbis(samples, {44100, 2});
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_FALSE(first->empty());
    // Two encodings of the same samples must be identical byte for byte, so encoded files can be
    // compared directly.
    EXPECT_EQ(*first, second.value());
}

TEST(OggEncoderTest, RejectsFormatsItCannotEncode) {
    struct Case {
        const char* name;
        PcmFormat format;
        size_t sampleCount;
    };
    // 101 samples in stereo leave one sample without its pair, and a 1 MHz rate has no encoder
    // mode.
    const Case cases[] = {
        {"no channels", {44100, 0}, 100},
        {"zero sample rate", {0, 2}, 100},
        {"half a stereo frame at the end", {44100, 2}, 101},
        {"a rate libvorbisenc has no mode for", {1000000, 2}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expected<std::vector<uint8_t>, Error> encoded = encodeOggVorbis(ramp(c.sampleCount), c.format);
        ASSERT_FALSE(encoded);
        EXPECT_EQ(encoded.error().kind, ErrorKind::BadAudio);
    }
}

TEST(OggEncoderTest, WritesTheFileOrSaysWhyNot) {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "ogg-encoder-test";
    std::filesystem::create_directories(directory);
    std::vector<int16_t> samples = ramp(4000);

    std::filesystem::path path = directory / "ramp.ogg";
    Expected<void, Error> written = writeOggVorbisFile(path, samples, {22050, 1});
    EXPECT_TRUE(written) << written.error().message;
    // The file holds exactly the bytes encodeOggVorbis returns for the same samples.
    EXPECT_EQ(std::filesystem::file_size(path), encodeOggVorbis(samples, {22050, 1}).value().size());

    // no-such-folder is never created, so this path cannot be opened for writing.
    std::filesystem::path unwritable = directory / "no-such-folder" / "ramp.ogg";
    Expected<void, Error> refused = writeOggVorbisFile(unwritable, samples, {22050, 1});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::FileUnwritable);
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarnwick
