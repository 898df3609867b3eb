#include "platform/audio/OggEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarnwick {
namespace {

std::vector<int16_t> ramp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t index = 0; index < count; ++index) samples[index] = int16_t(int(index % 2000) * 16 - 16000);
    return samples;
}

TEST(OggEncoderTest, SameSamplesGiveTheSameBytes) {
    std::vector<int16_t> samples = ramp(8000);
    OggEncoding first = encodeOggVorbis(samples, {44100, 2});
    OggEncoding second = encodeOggVorbis(samples, {44100, 2});
    ASSERT_EQ(first.error, "");
    ASSERT_FALSE(first.bytes.empty());
    EXPECT_EQ(first.bytes, second.bytes);
}

TEST(OggEncoderTest, RejectsFormatsItCannotEncode) {
    struct Case {
        const char* name;
        PcmFormat format;
        size_t sampleCount;
    };
    const Case cases[] = {
        {"no channels", {44100, 0}, 100},
        {"zero sample rate", {0, 2}, 100},
        {"half a stereo frame at the end", {44100, 2}, 101},
        {"a rate libvorbisenc has no mode for", {1000000, 2}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OggEncoding encoding = encodeOggVorbis(ramp(c.sampleCount), c.format);
        EXPECT_NE(encoding.error, "");
        EXPECT_TRUE(encoding.bytes.empty());
    }
}

TEST(OggEncoderTest, WritesTheFileOrSaysWhyNot) {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "ogg-encoder-test";
    std::filesystem::create_directories(directory);
    std::vector<int16_t> samples = ramp(4000);

    std::filesystem::path path = directory / "ramp.ogg";
    EXPECT_EQ(writeOggVorbisFile(path, samples, {22050, 1}), "");
    EXPECT_EQ(std::filesystem::file_size(path), encodeOggVorbis(samples, {22050, 1}).bytes.size());

    std::filesystem::path unwritable = directory / "no-such-folder" / "ramp.ogg";
    std::string error = writeOggVorbisFile(unwritable, samples, {22050, 1});
    EXPECT_NE(error.find(unwritable.string()), std::string::npos) << error;
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarnwick
