// An export drawn in parts (export --part) and joined (join) is the export
// drawn at once: as many frames, the same time stamps, and with lossless
// encoding the same decoded pictures, particles included, since each part's
// first frame is the picture of its time however it was reached. Parts that
// do not make one video are refused, naming the part at fault.
#include "app/CommandRun.h"

#include "platform/audio/OggEncoder.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test::CommandRun;
using test::runTarnwick;

// Particles with trails thrown up under gravity and a swirl, seen by a
// camera: a frame depends on the whole simulation before it.
constexpr const char* PARTICLE_SHOW = R"(
LocalTime clock {}
RenderTarget screen { toTexture = 0 }
SceneToRender view {
    Camera {
        eye = (0, 1.5, 9)
        target = (0, 1.5, 0)
        fov = 60
        zoom = (1, 1)
        aspect = 1
        clearFlags = 3
        clearColor = #203040ff
        nearPlane = 0.5
        farPlane = 50
        SceneApplyPhysics {
            currentTime = link clock
            startTime = 0.3
            Instancer {
                rotationMode = 1
                trailLength = 6
                trailInterval = 0.07
                trailColor = #ffd060ff
                trailFarColor = #ff200040
                trailScroll = (0.1, 0)
                MeshToScene { Cube { segments = (2, 2, 2) size = (0.2, 0.2, 0.2) } }
                EmitTransform {
                    rotation = (curve step hold hold { 0 -> 0.2 }, curve step hold hold { 0 -> 0 }, curve linear hold hold { 0 -> -1.2; 4 -> 1.2 })
                    scale = (1, 1, 1)
                    PointEmitter { rate = 9 lifetime = 2.5 capacity = 40 speed = 3.5 }
                }
            }
            PhysicsAdd {
                ConstantForce { forceVector = (0, -2, 0) }
                Swirl { radius = 1.5 tangentialStrength = 3 }
                DragField { linearDrag = 0.3 angularDrag = 0.5 }
            }
        }
    }
}
timeline {
    track { clip screen from 0 to 20 }
    track { clip view from 0 to 20 }
}
)";

// Runs command through the shell with popen and returns all of its standard output, ignoring its
// exit status. If the pipe cannot be opened the result is empty, and SetUp reads an empty result
// as ffprobe missing.
std::string shellOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// "pts_time,flags" of every video packet, in presentation order.
std::vector<std::string> videoPackets(const fs::path& video) {
    // ffprobe prints one "pts_time,flags" line per packet of the first video stream in stream
    // order; sort -n puts them in time order.
    std::string text = shellOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,flags "
                                     "-of csv=p=0 '" + video.string() + "' | sort -n");
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on newlines and drops empty lines, so a trailing newline adds no entry.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Decodes one stream to raw bytes on standard output: raw video for "v", and 16-bit little-endian
// PCM otherwise. Comparing two of these strings compares the decoded pictures or sound byte for
// byte.
std::string decoded(const fs::path& video, const char* stream) {
    return shellOutput("ffmpeg -v error -i '" + video.string() + "' -map 0:" + stream + " -f " +
                         (stream[0] == 'v' ? "rawvideo" : "s16le") + " -");
}

// The mean PSNR of b against a over every frame, from ffmpeg's psnr filter.
double psnr(const fs::path& a, const fs::path& b) {
    // ffmpeg writes the psnr filter's summary to standard error, so 2>&1 brings it into the
    // captured output.
    std::string text = shellOutput("ffmpeg -hide_banner -i '" + a.string() + "' -i '" + b.string() +
                                     "' -lavfi '[0:v][1:v]psnr' -f null - 2>&1");
    size_t at = text.find("average:");
    // With no summary found, the result is 0, which fails any PSNR bound.
    if (at == std::string::npos) return 0;
    // Takes the text after "average:" up to the next space; "inf" means the frames are identical.
    std::string value = text.substr(at + 8, text.find(' ', at) - at - 8);
    return value == "inf" ? INFINITY : std::stod(value);
}

class SplitExportGLTest : public ::testing::Test {
protected:
    // The whole fixture is skipped without ffprobe. Each test process gets its own directory,
    // named by its pid, and the particle show is written there as particles.tws.
    void SetUp() override {
        if (shellOutput("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
        directory = fs::temp_directory_path() / ("tarnwick-split-" + std::to_string(getpid()));
        fs::create_directories(directory);
        std::ofstream(directory / "particles.tws") << PARTICLE_SHOW;
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs export with args and the size given; fails the test on an error.
    void exportVideo(const std::vector<std::string>& args, const fs::path& out) {
        std::vector<std::string> line = {"export"};
        line.insert(line.end(), args.begin(), args.end());
        // The --out pair goes after the given arguments.
        line.insert(line.end(), {"--out", out.string()});
        CommandRun r = runTarnwick(line);
        // A run that cannot draw off-screen skips instead of failing. Any other nonzero exit is a
        // fatal failure, which the callers check with HasFatalFailure.
        if (r.err.find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(r.err);
        ASSERT_EQ(r.code, 0) << r.err;
    }

    fs::path directory;
};

// A leastPsnr of INFINITY marks a lossless case, which compares the decoded frames byte for byte
// instead of measuring PSNR.
struct SplitCase {
    const char* name;
    // The show (empty: the built-in one) and the range.
    const char* show;
    std::vector<std::string> range;
    int parts;
    const char* extension;
    // --crf 0 is lossless: the joined frames must decode to the same bytes.
    const char* crf;
    // With the default quality, at least this close.
    double leastPsnr;
};

TEST_F(SplitExportGLTest, JoinedPartsAreTheExportDrawnAtOnce) {
    const SplitCase cases[] = {
        {"particles in three parts, lossless", "particles.tws",
         {"--from", "0", "--to", "2.5", "--fps", "8"}, 3, ".mkv", "0", INFINITY},
        {"particles in three uneven parts from 0.5 s, lossless", "particles.tws",
         {"--from", "0.5", "--to", "3", "--fps", "8"}, 3, ".mp4", "0", INFINITY},
        {"particles in two parts at the default quality", "particles.tws",
         {"--from", "0", "--to", "2.5", "--fps", "8"}, 2, ".mp4", "18", 40},
        {"the built-in show's first seconds, lossless", "",
         {"--from", "0", "--to", "1.5", "--fps", "8"}, 2, ".mkv", "0", INFINITY},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.range;
        // An empty show name leaves out the show argument, so the built-in show is exported.
        if (c.show[0] != '\0') args.insert(args.begin(), (directory / c.show).string());
        // Every run is 64 x 48 with no music, so only the video is compared.
        args.insert(args.end(), {"--width", "64", "--height", "48", "--crf", c.crf, "--sampling", "0", "--no-music"});
        const fs::path whole = directory / (std::string("whole") + c.extension);
        exportVideo(args, whole);
        // A skip inside exportVideo only returns from that helper, so the test checks again here
        // and stops.
        if (HasFatalFailure() || IsSkipped()) return;

        std::vector<std::string> join = {"join"};
        for (int k = 1; k <= c.parts; ++k) {
            const fs::path part = directory / ("part" + std::to_string(k) + c.extension);
            std::vector<std::string> partArgs = args;
            partArgs.insert(partArgs.end(), {"--part", std::to_string(k) + "/" + std::to_string(c.parts)});
            exportVideo(partArgs, part);
            if (HasFatalFailure()) return;
            // Each part opens with a key frame where the whole range's time
            // stamps have come to.
            std::vector<std::string> packets = videoPackets(part);
            ASSERT_FALSE(packets.empty());
            // The ",K" flag marks a key frame, so each part's first packet must be one.
            EXPECT_NE(packets.front().find(",K"), std::string::npos) << packets.front();
            join.push_back(part.string());
        }
        // In any order.
        std::swap(join[1], join.back());
        const fs::path joined = directory / (std::string("joined") + c.extension);
        join.insert(join.end(), {"--out", joined.string(), "--no-music"});
        CommandRun r = runTarnwick(join);
        ASSERT_EQ(r.code, 0) << r.err;
        // join must report on standard error how many parts it took.
        EXPECT_NE(r.err.find("join: " + std::to_string(c.parts) + " parts"), std::string::npos) << r.err;

        const std::vector<std::string> wholePackets = videoPackets(whole);
        std::vector<std::string> joinedPackets = videoPackets(joined);
        ASSERT_FALSE(wholePackets.empty());
        EXPECT_EQ(joinedPackets.size(), wholePackets.size());
        // The same time stamps; the key frames are where the parts begin.
        for (size_t i = 0; i < std::min(wholePackets.size(), joinedPackets.size()); ++i) {
            // Only pts_time is compared: the flags differ because the joined video has key frames
            // where the parts begin.
            EXPECT_EQ(joinedPackets[i].substr(0, joinedPackets[i].find(',')),
                      wholePackets[i].substr(0, wholePackets[i].find(',')))
                << "frame " << i;
        }
        if (std::isinf(c.leastPsnr)) {
            EXPECT_TRUE(decoded(joined, "v") == decoded(whole, "v")) << "the decoded frames differ";
        } else {
            EXPECT_GE(psnr(whole, joined), c.leastPsnr);
        }
        // Every file with this case's extension is removed, so a later case using the same
        // extension starts without the old files.
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.path().extension() == c.extension) fs::remove(entry.path());
        }
    }
}

// The music is a 3-second 440 Hz stereo tone at 44.1 kHz. The whole export encodes it, the parts
// are made without it, and join adds it; the decoded sound must be the same in both.
TEST_F(SplitExportGLTest, TheMusicIsEncodedOnceAsTheWholeExportEncodesIt) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 3 * 44100; ++i) {
        auto value = int16_t(3000 * std::sin(2 * M_PI * 440 * i / 44100.0));
        // Each sample is appended twice, once for the left channel and once for the right.
        samples.insert(samples.end(), {value, value});
    }
    ASSERT_TRUE(writeOggVorbisFile(directory / "music.ogg", samples, {}));
    const std::vector<std::string> args = {(directory / "particles.tws").string(), "--from", "0.5", "--to", "2.5",
                                           "--fps", "10", "--width", "32", "--height", "24", "--sampling", "0"};
    std::vector<std::string> withMusic = args;
    withMusic.insert(withMusic.end(), {"--music", (directory / "music.ogg").string()});
    exportVideo(withMusic, directory / "whole.mp4");
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* part : {"1/2", "2/2"}) {
        std::vector<std::string> partArgs = args;
        partArgs.insert(partArgs.end(), {"--part", part});
        // part[0] is the index digit, which gives part1.mkv and part2.mkv.
        exportVideo(partArgs, directory / (std::string("part") + part[0] + ".mkv"));
        if (HasFatalFailure()) return;
    }
    CommandRun r = runTarnwick({"join", (directory / "part1.mkv").string(), (directory / "part2.mkv").string(),
                                "--out", (directory / "joined.mp4").string(), "--music",
                                (directory / "music.ogg").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The range starts at 0.5 s, and join must report taking the music from there, as the whole
    // export does.
    EXPECT_NE(r.err.find("from 0.50 s"), std::string::npos) << r.err;
    const std::string sound = decoded(directory / "joined.mp4", "a");
    EXPECT_FALSE(sound.empty());
    EXPECT_TRUE(sound == decoded(directory / "whole.mp4", "a")) << "the joined sound differs from the whole export's";
}

// The files are 32 x 24 at 8 fps, except one wider part, one faster part and a whole export made
// without --part. Each join case must exit with 1, name the blamed file in a "tarnwick: <path>: "
// message and leave no output file.
TEST_F(SplitExportGLTest, PartsThatDoNotMakeOneVideoAreRefusedByName) {
    struct Made {
        const char* name;
        const char* part;
        const char* width;
        const char* fps;
    };
    const Made made[] = {
        {"a1of2.mkv", "1/2", "32", "8"},   {"a2of2.mkv", "2/2", "32", "8"},  {"a2of3.mkv", "2/3", "32", "8"},
        {"a3of3.mkv", "3/3", "32", "8"},   {"wide2of2.mkv", "2/2", "40", "8"}, {"fast2of2.mkv", "2/2", "32", "16"},
        {"whole.mkv", nullptr, "32", "8"},
    };
    for (const Made& m : made) {
        std::vector<std::string> args = {(directory / "particles.tws").string(), "--from", "0", "--to", "2", "--fps",
                                         m.fps, "--width", m.width, "--height", "24", "--sampling", "0", "--no-music"};
        if (m.part) args.insert(args.end(), {"--part", m.part});
        exportVideo(args, directory / m.name);
        if (HasFatalFailure() || IsSkipped()) return;
    }
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        // The part the message names.
        const char* blamed;
    };
    // Parts with different counts split the range differently: 1/2 ends at the middle, 2/3 starts
    // before it, and 3/3 starts after it. That gives the overlap and the gap.
    const Case cases[] = {
        {"a gap", {"a1of2.mkv", "a3of3.mkv"}, "a3of3.mkv"},
        {"an overlap", {"a3of3.mkv", "a2of3.mkv", "a1of2.mkv"}, "a2of3.mkv"},
        {"the last part missing", {"a1of2.mkv"}, "a1of2.mkv"},
        {"the first part missing", {"a2of2.mkv"}, "a2of2.mkv"},
        {"another size", {"a1of2.mkv", "wide2of2.mkv"}, "wide2of2.mkv"},
        {"another rate", {"a1of2.mkv", "fast2of2.mkv"}, "fast2of2.mkv"},
        {"a whole export", {"a1of2.mkv", "whole.mkv"}, "whole.mkv"},
        {"a part twice", {"a1of2.mkv", "a2of2.mkv", "a2of2.mkv"}, "a2of2.mkv"},
        {"no such file", {"a1of2.mkv", "nothing.mkv"}, "nothing.mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> line = {"join"};
        for (const std::string& part : c.parts) line.push_back((directory / part).string());
        line.insert(line.end(), {"--out", (directory / "joined.mp4").string(), "--no-music"});
        CommandRun r = runTarnwick(line);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("tarnwick: " + (directory / c.blamed).string() + ": "), std::string::npos) << r.err;
        // Checking after every refused case means no refusal may leave joined.mp4 behind.
        EXPECT_FALSE(fs::exists(directory / "joined.mp4"));
    }
}

}  // namespace
}  // namespace tarnwick
