#include "app/CommandRun.h"
#include "app/OrangeShow.h"

#include "platform/audio/OggEncoder.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test::CommandRun;
using test::ORANGE_SHOW;
using test::runTarnwick;


std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// key=value lines of ffprobe, one map per stream.
std::vector<std::map<std::string, std::string>> probeStreams(const fs::path& video) {
    std::string text = commandOutput("ffprobe -v error -count_frames -show_entries "
                                     "stream=codec_type,codec_name,width,height,nb_read_frames,duration "
                                     "-of default=noprint_wrappers=0 '" + video.string() + "'");
    std::vector<std::map<std::string, std::string>> streams;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (line == "[STREAM]") streams.emplace_back();
        size_t equals = line.find('=');
        if (equals != std::string::npos && !streams.empty()) streams.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return streams;
}

class ExportGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("tarnwick-export-" + std::to_string(getpid()));
        fs::create_directories(directory);
        std::ofstream(directory / "show.tws") << ORANGE_SHOW;
        // Three seconds of a quiet 440 Hz tone.
        std::vector<int16_t> samples;
        for (int i = 0; i < 3 * 44100; ++i) {
            auto value = int16_t(3000 * std::sin(2 * M_PI * 440 * i / 44100.0));
            samples.push_back(value);
            samples.push_back(value);
        }
        ASSERT_TRUE(writeOggVorbisFile(directory / "music.ogg", samples, {}));
    }
    void TearDown() override { fs::remove_all(directory); }

    fs::path directory;
};

TEST_F(ExportGLTest, TheVideoHasTheRangesFramesSizeAndMusic) {
    if (commandOutput("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    fs::path video = directory / "show.mp4";
    CommandRun r = runTarnwick({"export", (directory / "show.tws").string(), "--out", video.string(), "--from", "1",
                                "--to", "3", "--fps", "25", "--width", "64", "--height", "48", "--music",
                                (directory / "music.ogg").string()});
    if (r.err.find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(r.err);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("export: 50/50 frames"), std::string::npos) << r.err;

    auto streams = probeStreams(video);
    ASSERT_EQ(streams.size(), 2u);
    std::map<std::string, std::string>& picture = streams[0]["codec_type"] == "video" ? streams[0] : streams[1];
    std::map<std::string, std::string>& sound = streams[0]["codec_type"] == "video" ? streams[1] : streams[0];
    EXPECT_EQ(picture["codec_name"], "h264");
    EXPECT_EQ(picture["width"], "64");
    EXPECT_EQ(picture["height"], "48");
    EXPECT_EQ(picture["nb_read_frames"], "50");
    EXPECT_NEAR(std::stod(picture["duration"]), 2.0, 1e-3);
    EXPECT_EQ(sound["codec_type"], "audio");
    EXPECT_EQ(sound["codec_name"], "aac");
    EXPECT_NEAR(std::stod(sound["duration"]), 2.0, 0.05);

    // The middle of the first frame is the orange of the layer, up to what
    // the video's colour subsampling and compression change.
    std::string rgb = commandOutput("ffmpeg -v error -i '" + video.string() +
                                    "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(rgb.size(), 64u * 48u * 3u);
    size_t middle = (24 * 64 + 32) * 3;
    EXPECT_NEAR(uint8_t(rgb[middle]), 255, 8);
    EXPECT_NEAR(uint8_t(rgb[middle + 1]), 128, 8);
    EXPECT_NEAR(uint8_t(rgb[middle + 2]), 0, 8);
}

TEST_F(ExportGLTest, RefusesWhatItCannotWrite) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    std::string show = (directory / "show.tws").string();
    const Case cases[] = {
        {"a container it does not write", {"export", show, "--out", "x.avi"}, 2, "not 'x.avi'"},
        {"a picture for a video", {"export", show, "--out", "x.png"}, 2, "not 'x.png'"},
        {"missing music", {"export", show, "--out", (directory / "x.mp4").string(), "--music", "/no/such.ogg"}, 1,
         "/no/such.ogg: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun r = runTarnwick(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tarnwick
