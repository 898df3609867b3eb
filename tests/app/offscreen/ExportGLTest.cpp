/*
 * Runs the program's export command end to end and inspects the video it writes through shell
 * commands to ffprobe and ffmpeg. Each test gets a folder named after the process id, holding the
 * orange show and a three-second Ogg tone made in SetUp. The tests cover frame counts, sizes,
 * codecs and durations, refused arguments, odd sizes, music checks, empty ranges, signals, a
 * missing encoder and two exports at once. Many of them check that no file starting with a dot is
 * left behind and that an earlier 16-byte output is untouched after a failure. Tests that need
 * ffprobe or off-screen GL skip without them.
 */
#include "app/CommandRun.h"
#include "app/OrangeShow.h"
#include "app/ProgramRun.h"

#include "platform/audio/OggEncoder.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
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
using test::ProgramRun;
using test::runTarnwick;


// Runs the command through a shell and returns everything it printed to standard output, read 4096
// bytes at a time until fread returns 0. Standard error and the exit status are not kept, and an
// empty string comes back if the pipe cannot be opened, so "command -v" printing nothing means the
// tool is missing.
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
    // With -count_frames, ffprobe decodes the streams and counts the frames into nb_read_frames.
    // Keeping the wrappers gives a [STREAM] line at the start of each stream, which the loop below
    // splits on.
    std::string text = commandOutput("ffprobe -v error -count_frames -show_entries "
                                     "stream=codec_type,codec_name,width,height,nb_read_frames,duration "
                                     "-of default=noprint_wrappers=0 '" + video.string() + "'");
    std::vector<std::map<std::string, std::string>> streams;
    size_t start = 0;
    // The last line may have no newline: find then returns npos, substr takes the rest, and start
    // jumps to the end, which ends the loop.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // Lines before the first [STREAM] are ignored, and [/STREAM] has no '=', so it adds
        // nothing.
        if (line == "[STREAM]") streams.emplace_back();
        size_t equals = line.find('=');
        // Splits at the first '=', so a value that holds '=' stays whole.
        if (equals != std::string::npos && !streams.empty()) streams.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return streams;
}

// Names in a folder that begin with a dot: the temporary files of exports.
std::vector<std::string> hiddenFiles(const fs::path& folder) {
    std::vector<std::string> names;
    // Only the folder itself is listed, not its subfolders.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".")) names.push_back(name);
    }
    return names;
}

class ExportGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("tarnwick-export-" + std::to_string(getpid()));
        fs::create_directories(directory);
        std::ofstream(directory / "show.tws") << ORANGE_SHOW;
        // Three seconds of a quiet 440 Hz tone.
        std::vector<int16_t> samples;
        // 3 x 44100 sample frames, each value pushed twice for equal left and right channels. An
        // amplitude of 3000 out of 32767 keeps the tone quiet.
        for (int i = 0; i < 3 * 44100; ++i) {
            auto value = int16_t(3000 * std::sin(2 * M_PI * 440 * i / 44100.0));
            samples.push_back(value);
            samples.push_back(value);
        }
        ASSERT_TRUE(writeOggVorbisFile(directory / "music.ogg", samples, {}));
    }
    // remove_all also removes the folders the tests make inside it.
    void TearDown() override { fs::remove_all(directory); }

    fs::path directory;
};

// 1 to 3 s at 25 frames a second is 2 x 25 = 50 frames. The 3 s of music is cut to the 2 s of the
// range.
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
    // ffprobe's stream order is not assumed; each stream is chosen by its codec_type.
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
    // Code 2 is expected for arguments refused outright, and 1 for failures found while running: a
    // missing file, a folder that cannot be made below the file show.tws, and an output that is a
    // folder. 1e300 s gives far too many frames.
    const Case cases[] = {
        {"a container it does not write", {"export", show, "--out", "x.avi"}, 2, "not 'x.avi'"},
        {"a picture for a video", {"export", show, "--out", "x.png"}, 2, "not 'x.png'"},
        {"missing music", {"export", show, "--out", (directory / "x.mp4").string(), "--music", "/no/such.ogg"}, 1,
         "/no/such.ogg: file not found"},
        {"music and no music", {"export", show, "--out", "x.mp4", "--music", "a.ogg", "--no-music"}, 2, "not both"},
        {"a folder under a file", {"export", show, "--out", (directory / "show.tws" / "x.mp4").string(), "--no-music"},
         1, "cannot make the folder"},
        {"a folder at the output", {"export", show, "--out", (directory / "x.mp4").string(), "--no-music"}, 1,
         "not a regular file"},
        {"more frames than anyone draws", {"export", show, "--out", "x.mp4", "--to", "1e300"}, 2, "more than"},
    };
    // Makes x.mp4 as a folder before any run, for the case that exports to it.
    fs::create_directory(directory / "x.mp4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun r = runTarnwick(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // None of the refusals leaves a temporary file.
    EXPECT_EQ(hiddenFiles(directory), std::vector<std::string>());
}

TEST_F(ExportGLTest, AnOddSizeIntoAFolderNotYetMade) {
    if (commandOutput("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    // Neither made nor later exists yet, and the upper-case .MP4 must still be accepted.
    fs::path video = directory / "made" / "later" / "odd.MP4";
    CommandRun r = runTarnwick({"export", (directory / "show.tws").string(), "--out", video.string(), "--to", "0.4",
                                "--fps", "10", "--width", "33", "--height", "25", "--no-music"});
    if (r.err.find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(r.err);
    ASSERT_EQ(r.code, 0) << r.err;
    // The encoder's change of size is said once.
    const std::string note = "the video is 32 x 24";
    ASSERT_NE(r.err.find(note), std::string::npos) << r.err;
    // The second search starts one past the first match, so a second copy of the note would be
    // found.
    EXPECT_EQ(r.err.find(note, r.err.find(note) + 1), std::string::npos) << r.err;
    auto streams = probeStreams(video);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]["width"], "32");
    EXPECT_EQ(streams[0]["height"], "24");
    // 0 to 0.4 s at 10 frames a second is 4 frames.
    EXPECT_EQ(streams[0]["nb_read_frames"], "4");
    EXPECT_EQ(hiddenFiles(video.parent_path()), std::vector<std::string>());
}

// A track the player would refuse is refused before any frame is drawn,
// naming the file; one shorter than the range gives a warning and a video
// whose sound lasts as long as its picture.
TEST_F(ExportGLTest, MusicIsCheckedBeforeDrawing) {
    if (commandOutput("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    std::ifstream whole(directory / "music.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The last page loses its end: what a copy cut short leaves.
    std::ofstream(directory / "cut.ogg", std::ios::binary) << bytes.substr(0, bytes.size() - 100);
    fs::path video = directory / "show.mp4";
    std::ofstream(video) << "an earlier video";

    // No --to is given, so the range runs to the show's end.
    ProgramRun cut({"export", (directory / "show.tws").string(), "--out", video.string(), "--music",
                    (directory / "cut.ogg").string(), "--width", "32", "--height", "24"});
    EXPECT_EQ(cut.wait(), 1);
    EXPECT_NE(cut.err().find((directory / "cut.ogg").string() + ": file cut short"), std::string::npos) << cut.err();
    // No "export:" progress line means no frame was drawn.
    EXPECT_EQ(cut.err().find("export:"), std::string::npos) << "frames were drawn: " << cut.err();
    // "an earlier video" is 16 bytes, so the old output is still the same file.
    EXPECT_EQ(fs::file_size(video), 16u);

    // The range 2 to 4 s goes 1 s past the 3 s track, which should give a warning and not an
    // error, and sound cut to the picture's 2 s.
    CommandRun shortTrack = runTarnwick({"export", (directory / "show.tws").string(), "--out", video.string(),
                                         "--from", "2", "--to", "4", "--fps", "10", "--width", "32", "--height", "24",
                                         "--music", (directory / "music.ogg").string()});
    if (shortTrack.err.find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(shortTrack.err);
    ASSERT_EQ(shortTrack.code, 0) << shortTrack.err;
    EXPECT_NE(shortTrack.err.find("warning: the music " + (directory / "music.ogg").string() + " lasts 3.00 s"),
              std::string::npos)
        << shortTrack.err;
    auto streams = probeStreams(video);
    ASSERT_EQ(streams.size(), 2u);
    for (auto& stream : streams) EXPECT_NEAR(std::stod(stream["duration"]), 2.0, 0.05) << stream["codec_type"];
}

TEST_F(ExportGLTest, NothingToExportPastTheShowsEnd) {
    // The show's clips end at 10 s; with no --to the range ends there too.
    ProgramRun past({"export", (directory / "show.tws").string(), "--out", (directory / "late.mp4").string(),
                     "--from", "20", "--no-music"});
    // With no --to the range ends at 10 s, after the start at 20 s.
    EXPECT_EQ(past.wait(), 1);
    EXPECT_NE(past.err().find("nothing to export from 20 s to 10 s"), std::string::npos) << past.err();
    // Neither the output nor a temporary file is made.
    EXPECT_FALSE(fs::exists(directory / "late.mp4"));
    EXPECT_EQ(hiddenFiles(directory), std::vector<std::string>());
}

// Stopped by Ctrl-C or by a service manager's SIGTERM, sent to the program
// alone: the frames drawn so far are kept as a whole video, its sound cut to
// the same length, and the encoder ends with the program.
TEST_F(ExportGLTest, AnInterruptedExportKeepsWhatWasDrawn) {
    if (commandOutput("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    struct Case {
        const char* name;
        int signal;
        int code;
    };
    // Expected exit codes are 128 plus the signal number: 128 + 15 = 143 for SIGTERM and 128 + 2 =
    // 130 for SIGINT.
    const Case cases[] = {{"SIGTERM", SIGTERM, 143}, {"SIGINT", SIGINT, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path video = directory / (std::string(c.name) + ".mp4");
        // The earlier file is replaced by the video kept at the interrupt.
        std::ofstream(video) << "an earlier video";
        ProgramRun run({"export", (directory / "show.tws").string(), "--out", video.string(), "--to", "10", "--fps",
                        "25", "--width", "32", "--height", "24", "--music", (directory / "music.ogg").string()});
        // The first progress line means drawing has begun. Without it, the run is skipped for lack
        // of GL or failed with its output.
        if (!run.waitFor("export: ")) {
            int code = run.wait();
            if (run.err().find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(run.err());
            FAIL() << "no progress line, exit code " << code << ": " << run.err();
        }
        std::vector<pid_t> encoders = run.children();
        EXPECT_EQ(encoders.size(), 1u);
        // A Ctrl-C at the terminal goes to the foreground process group,
        // which must not hold the encoder: the program ends it its own way.
        for (pid_t encoder : encoders) EXPECT_NE(getpgid(encoder), getpgid(run.pid()));
        run.signal(c.signal);
        EXPECT_EQ(run.wait(), c.code) << run.err();
        // The encoder's /proc entry is gone once the program has exited.
        for (pid_t encoder : encoders) EXPECT_FALSE(fs::exists("/proc/" + std::to_string(encoder))) << encoder;

        size_t kept = 0;
        // Reads the count from "interrupted: kept N" in the error output.
        ASSERT_EQ(std::sscanf(run.err().c_str() + run.err().find("interrupted: kept"), "interrupted: kept %zu", &kept),
                  1)
            << run.err();
        EXPECT_GT(kept, 0u);
        // Fewer than the 10 s x 25 = 250 frames of the whole range, so the export really was cut
        // short.
        EXPECT_LT(kept, 250u);
        auto streams = probeStreams(video);
        ASSERT_EQ(streams.size(), 2u);
        for (auto& stream : streams) {
            if (stream["codec_type"] == "video") {
                // The video holds exactly the frames the program says it kept.
                EXPECT_EQ(stream["nb_read_frames"], std::to_string(kept));
            }
            // Within an AAC frame of the picture.
            EXPECT_NEAR(std::stod(stream["duration"]), double(kept) / 25.0, 0.03) << stream["codec_type"];
        }
    }
    EXPECT_EQ(hiddenFiles(directory), std::vector<std::string>());
}

// SIGKILL leaves the program no say, but the encoder still goes with it
// rather than running on as an orphan.
TEST_F(ExportGLTest, TheEncoderEndsWithTheProgram) {
    ProgramRun run({"export", (directory / "show.tws").string(), "--out", (directory / "killed.mp4").string(), "--to",
                    "10", "--width", "32", "--height", "24", "--no-music"});
    if (!run.waitFor("export: ")) {
        int code = run.wait();
        if (run.err().find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(run.err());
        FAIL() << "no progress line, exit code " << code << ": " << run.err();
    }
    std::vector<pid_t> encoders = run.children();
    ASSERT_EQ(encoders.size(), 1u);
    run.signal(SIGKILL);
    // Here a run killed by a signal reports the negative signal number.
    EXPECT_EQ(run.wait(), -SIGKILL);
    bool ended = false;
    // Polls up to 100 times at 50 ms, so the encoder has about 5 s to end.
    for (int waited = 0; waited < 100 && !ended; ++waited) {
        ended = !ProgramRun::running(encoders[0]);
        if (!ended) usleep(50000);
    }
    EXPECT_TRUE(ended) << "the encoder " << encoders[0] << " runs on";
    // Nothing was renamed into place, so no output appears.
    EXPECT_FALSE(fs::exists(directory / "killed.mp4"));
}

TEST_F(ExportGLTest, InterruptedBeforeTheFirstFrameLeavesTheOutputAsItWas) {
    fs::path video = directory / "show.mp4";
    std::ofstream(video) << "an earlier video";
    // The warning about the short track comes before the show is loaded.
    ProgramRun run({"export", (directory / "show.tws").string(), "--out", video.string(), "--to", "10", "--width",
                    "32", "--height", "24", "--music", (directory / "music.ogg").string()});
    // The signal arrives after the warning and before any frame is drawn.
    ASSERT_TRUE(run.waitFor("warning: the music")) << run.err();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 143) << run.err();
    // Nothing was kept, so the earlier 16-byte file stays and no temporary file is left.
    EXPECT_NE(run.err().find("interrupted: nothing kept"), std::string::npos) << run.err();
    EXPECT_EQ(fs::file_size(video), 16u);
    EXPECT_EQ(hiddenFiles(directory), std::vector<std::string>());
}

// The temporary file goes on an error as it does on success.
TEST_F(ExportGLTest, WithoutTheEncoderNothingIsLeft) {
    fs::path video = directory / "show.mp4";
    std::ofstream(video) << "an earlier video";
    // ProgramRun gets "/nonexistent" as its second argument, and the test expects ffmpeg not to
    // start and the export to fail with code 1.
    ProgramRun run({"export", (directory / "show.tws").string(), "--out", video.string(), "--to", "1", "--width",
                    "32", "--height", "24", "--no-music"},
                   "/nonexistent");
    const int code = run.wait();
    // Checked before the exit code, because a failure to draw off-screen gives its own error.
    if (run.err().find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(run.err());
    EXPECT_EQ(code, 1);
    EXPECT_NE(run.err().find("cannot start ffmpeg"), std::string::npos) << run.err();
    EXPECT_EQ(fs::file_size(video), 16u);
    EXPECT_EQ(hiddenFiles(directory), std::vector<std::string>());
}

// Each writes a file of its own and renames it, so the output is always one
// whole video, whichever comes last.
TEST_F(ExportGLTest, TwoExportsToOneOutputAtOnce) {
    if (commandOutput("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    fs::path video = directory / "both.mp4";
    // Both runs write the same output with the music, at 10 frames a second.
    auto exportRange = [&](const char* from, const char* to) {
        return std::make_unique<ProgramRun>(std::vector<std::string>{
            "export", (directory / "show.tws").string(), "--out", video.string(), "--from", from, "--to", to, "--fps",
            "10", "--width", "32", "--height", "24", "--music", (directory / "music.ogg").string()});
    };
    auto first = exportRange("0", "1.5");
    // The second run starts before the first is waited for, so the two overlap.
    auto second = exportRange("1", "2");
    const int firstCode = first->wait(), secondCode = second->wait();
    if (first->err().find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(first->err());
    EXPECT_EQ(firstCode, 0) << first->err();
    EXPECT_EQ(secondCode, 0) << second->err();
    auto streams = probeStreams(video);
    ASSERT_EQ(streams.size(), 2u);
    std::map<std::string, std::string>& picture = streams[0]["codec_type"] == "video" ? streams[0] : streams[1];
    // 0 to 1.5 s at 10 frames a second is 15 frames and 1 to 2 s is 10. The output holds one whole
    // run, whichever renamed last, and never a mix of the two.
    EXPECT_TRUE(picture["nb_read_frames"] == "15" || picture["nb_read_frames"] == "10") << picture["nb_read_frames"];
    EXPECT_EQ(hiddenFiles(directory), std::vector<std::string>());
}

}  // namespace
}  // namespace tarnwick
