/*
 * Drives the tarnwick program end to end through runTarnwick. Each test compiles show sources and
 * renders frames to PNG files in a temporary folder, then reads the pixels back. The fixture's
 * render helper fixes the size at 64 by 48. It also notes when the program reports that it cannot
 * draw off-screen, so a test can skip instead of failing where no GL is available. The tests cover
 * single frames, numbered frame ranges, sources against compiled streams, repeatability of the
 * built-in show, runtime errors and their exit code, and how play fails without a display.
 */
#include "app/CommandRun.h"
#include "app/OrangeShow.h"

#include "base/StderrCapture.h"
#include "core/Project.h"
#include "platform/audio/OggEncoder.h"
#include "support/HeadlessGL.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test::CommandRun;

using test::ORANGE_SHOW;
using test::runTarnwick;

// Render opens its own off-screen context, as the program does.
class ShowCommandsGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test binaries running at the same time from sharing one folder.
        // Tests within one process reuse the name, since each TearDown removes the folder before
        // the next SetUp makes it again.
        directory = fs::temp_directory_path() / ("tarnwick-show-commands-" + std::to_string(getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override {
        fs::remove_all(directory);
    }

    // Writes the source and compiles it with the program's compile command, then returns the path
    // of the stream, show.bin inside the test folder.
    std::string compileShow(const std::string& source) {
        fs::path sourcePath = directory / "show.tws";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before compile reads it.
        std::ofstream(sourcePath) << source;
        std::string streamPath = (directory / "show.bin").string();
        CommandRun compiled = runTarnwick({"compile", sourcePath.string(), "-o", streamPath});
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
        // a value; on failure the test goes on with the path and fails later.
        EXPECT_EQ(compiled.code, 0) << compiled.err;
        return streamPath;
    }

    // Every render goes through here, so the size stays 64 by 48 and the off-screen check is made
    // in one place; callers pass the remaining options.
    CommandRun render(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"render", "--width", "64", "--height", "48"};
        args.insert(args.end(), extra.begin(), extra.end());
        CommandRun result = runTarnwick(args);
        // The flag stays set for the rest of the test, and the fixture is made anew for each test,
        // so one test's skip does not carry into the next.
        if (result.err.find("cannot draw off-screen") != std::string::npos) {
            skipped = true;
        }
        return result;
    }

    fs::path directory;
    bool skipped = false;
};

TEST_F(ShowCommandsGLTest, RenderDrawsTheActiveClipsAtTheGivenTime) {
    std::string stream = compileShow(ORANGE_SHOW);
    struct Case {
        const char* name;
        const char* time;
        uint8_t expected[4];
    };
    // Expected bytes are RGBA: orange at 5 s while the clip runs, opaque black at 10 s after it
    // has ended.
    const Case cases[] = {
        {"clip active", "5", {255, 128, 0, 255}},
        // Nothing draws: the frame keeps the clear after loading.
        {"after the clips", "10", {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so each read sees that case's frame.
        std::string png = (directory / "frame.png").string();
        CommandRun rendered = render({"--project", stream, "--out", png, "--time", c.time});
        if (skipped) TARNWICK_SKIP_WITHOUT_GL(rendered.err);
        ASSERT_EQ(rendered.code, 0) << rendered.err;
        // For a single frame the program prints the path it wrote, followed by a newline.
        EXPECT_EQ(rendered.out, png + "\n");
        Expected<test::PngFile, Error> read = test::readPngFile(png);
        ASSERT_TRUE(read) << read.error().message;
        const test::PngFile& file = *read;
        ASSERT_EQ(file.width, 64);
        ASSERT_EQ(file.height, 48);
        // rgba holds four bytes per pixel, so i steps one pixel at a time and i / 4 is the pixel's
        // number. ASSERT stops at the first wrong pixel instead of reporting up to 3072 of them.
        for (size_t i = 0; i < file.rgba.size(); i += 4) {
            ASSERT_EQ(std::memcmp(&file.rgba[i], c.expected, 4), 0) << "pixel " << i / 4;
        }
    }
}

TEST_F(ShowCommandsGLTest, RenderTakesASourceAsItTakesItsStream) {
    std::string stream = compileShow(ORANGE_SHOW);
    // Told apart by content: the source's name says nothing.
    fs::path source = directory / "show.bin.txt";
    std::ofstream(source) << ORANGE_SHOW;
    std::vector<std::vector<uint8_t>> frames;
    // The compiled stream first, then the source; both render 5 s into the same file.
    for (const std::string& show : {stream, source.string()}) {
        SCOPED_TRACE(show);
        std::string png = (directory / "frame.png").string();
        CommandRun rendered = render({"--project", show, "--out", png, "--time", "5"});
        if (skipped) TARNWICK_SKIP_WITHOUT_GL(rendered.err);
        ASSERT_EQ(rendered.code, 0) << rendered.err;
        frames.push_back(test::readPngFile(png).value().rgba);
    }
    // Equal bytes from either input. The first byte of 255 shows that the orange clip's red was
    // drawn, not two equal black frames.
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0][0], 255);
}

// The built-in show as it is, whatever it shows, and the small placeholder
// show (the tests run in tests/app), whose title card is known to be lit.
TEST_F(ShowCommandsGLTest, TheEmbeddedShowRendersTheSameFrameTwice) {
    struct Case {
        const char* name;
        std::vector<std::string> show;
        bool knownLit;
    };
    const Case cases[] = {
        {"embedded", {}, false},
        {"placeholder", {"--project", "../../shows/placeholder.tws"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> frames;
        // Two renders of the same time, in separate runs of the program and to separate files, so
        // the check covers repeatability across processes.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string png = (directory / ("frame-" + std::to_string(attempt) + ".png")).string();
            std::vector<std::string> args = c.show;
            // With no --project the embedded show is drawn; the output options follow whatever
            // selects the show.
            args.insert(args.end(), {"--out", png, "--time", "3.5"});
            CommandRun rendered = render(args);
            if (skipped) TARNWICK_SKIP_WITHOUT_GL(rendered.err);
            ASSERT_EQ(rendered.code, 0) << rendered.err;
            Expected<test::PngFile, Error> read = test::readPngFile(png);
            ASSERT_TRUE(read) << read.error().message;
            frames.push_back(read->rgba);
        }
        EXPECT_EQ(frames[0], frames[1]);
        // The embedded show's content is not pinned down, so only its repeatability is checked.
        if (!c.knownLit) continue;
        size_t lit = 0;
        // A pixel counts as lit when any of red, green or blue is non-zero; alpha is ignored.
        for (size_t i = 0; i < frames[0].size(); i += 4) lit += frames[0][i] + frames[0][i + 1] + frames[0][i + 2] > 0;
        // size() counts four bytes per pixel, so size / 8 is half the pixels: 64 × 48 = 3072
        // pixels, 12288 bytes, and a threshold of 1536.
        EXPECT_GT(lit, frames[0].size() / 8);
    }
}

TEST_F(ShowCommandsGLTest, RangesWriteNumberedFrames) {
    std::string stream = compileShow(ORANGE_SHOW);
    std::string png = (directory / "shot.png").string();
    // From 9 to 10 s at 2 frames a second.
    CommandRun rendered = render({"--project", stream, "--out", png, "--from", "9", "--to", "10", "--fps", "2"});
    if (skipped) TARNWICK_SKIP_WITHOUT_GL(rendered.err);
    ASSERT_EQ(rendered.code, 0) << rendered.err;
    // The end is excluded: 9 and 9.5 s, frames 18 and 19 of the show at 2
    // frames a second.
    const char* names[] = {"shot-0018.png", "shot-0019.png"};
    std::string listed;
    for (const char* name : names) {
        listed += (directory / name).string() + "\n";
        EXPECT_TRUE(fs::exists(directory / name)) << name;
    }
    // For a range the program prints each written path on its own line, in frame order.
    EXPECT_EQ(rendered.out, listed);
    // Frame 20 would be 10 s, the range's end.
    EXPECT_FALSE(fs::exists(directory / "shot-0020.png"));
    // Frame 19 at 9.5 s still falls inside the clip, so its first byte is the orange's red.
    EXPECT_EQ(test::readPngFile((directory / names[1]).string()).value().rgba[0], 255);
}

// The orange clip ends at 10 s. A range over its end draws there what a
// frame rendered alone at 10 s shows (no clip, black), not the last orange
// frame again; and a range ending at 10 s stops before it.
TEST_F(ShowCommandsGLTest, ARangeOverAClipsEndDrawsWhatFollowsIt) {
    std::string stream = compileShow(ORANGE_SHOW);
    std::string over = (directory / "over.png").string();
    // At 2 frames a second this draws 9.5 s and 10 s, numbered 19 and 20; 10.5 s is the end and is
    // left out.
    CommandRun rendered = render({"--project", stream, "--out", over, "--from", "9.5", "--to", "10.5", "--fps", "2"});
    if (skipped) GTEST_SKIP() << rendered.err;
    ASSERT_EQ(rendered.code, 0) << rendered.err;
    std::string alone = (directory / "alone.png").string();
    ASSERT_EQ(render({"--project", stream, "--out", alone, "--time", "10"}).code, 0);
    // over-0020 is the frame at 10 s, after the clip has ended.
    std::vector<uint8_t> last = test::readPngFile((directory / "over-0020.png").string()).value().rgba;
    EXPECT_EQ(last, test::readPngFile(alone).value().rgba);
    // over-0019 at 9.5 s is orange, so a range that repeated it at 10 s fails here.
    EXPECT_NE(last, test::readPngFile((directory / "over-0019.png").string()).value().rgba);
    EXPECT_EQ(last[0], 0);

    std::string upTo = (directory / "upto.png").string();
    // At 4 frames a second, 9 to 10 s gives 9, 9.25, 9.5 and 9.75 s, which are frames 36 to 39;
    // frame 40 would be 10 s, the end.
    ASSERT_EQ(render({"--project", stream, "--out", upTo, "--from", "9", "--to", "10", "--fps", "4"}).code, 0);
    EXPECT_TRUE(fs::exists(directory / "upto-0039.png"));
    EXPECT_FALSE(fs::exists(directory / "upto-0040.png"));
}

// A range reads each frame back while the next one draws; every file must
// still be the frame render gives for its time alone, to the byte, and in
// its place in the numbering.
TEST_F(ShowCommandsGLTest, RangeFramesEqualFramesRenderedAlone) {
    std::string range = (directory / "range.png").string();
    // No --project, so this is the embedded show; 3 to 4 s at 4 frames a second gives frames 12 to
    // 15.
    CommandRun rendered = render({"--out", range, "--from", "3", "--to", "4", "--fps", "4"});
    if (skipped) TARNWICK_SKIP_WITHOUT_GL(rendered.err);
    ASSERT_EQ(rendered.code, 0) << rendered.err;
    const char* times[] = {"3", "3.25", "3.5", "3.75"};
    std::vector<uint8_t> previous;
    for (size_t i = 0; i < std::size(times); ++i) {
        std::string alone = (directory / ("alone-" + std::to_string(i) + ".png")).string();
        // Each time is rendered alone in a separate run, as the reference for the range's file.
        CommandRun single = render({"--out", alone, "--time", times[i]});
        ASSERT_EQ(single.code, 0) << single.err;
        std::vector<uint8_t> expected = test::readPngFile(alone).value().rgba;
        // Builds range-0012 to range-0015; the fixed "00" fits because these numbers all have two
        // digits.
        std::string numbered = (directory / ("range-00" + std::to_string(12 + i) + ".png")).string();
        std::vector<uint8_t> inRange = test::readPngFile(numbered).value().rgba;
        EXPECT_TRUE(inRange == expected) << "frame at " << times[i] << " s";
        // The show moves, so a frame handed out of place would differ.
        EXPECT_NE(expected, previous) << "frame at " << times[i] << " s";
        previous = std::move(expected);
    }
}

TEST_F(ShowCommandsGLTest, RuntimeErrorsNameTheFileAndExitWith1) {
    fs::path bad = directory / "bad.bin";
    // The explicit length keeps the embedded zero bytes, which a plain literal would cut off at
    // the first one; the file is binary, not text.
    std::ofstream(bad, std::ios::binary) << std::string("\x10\x00\x00\x00\x01\x00\x00\x00\xff\x00\x00\x00", 12);
    std::string missing = (directory / "missing.bin").string();
    fs::path brokenSource = directory / "broken.tws";
    std::ofstream(brokenSource) << "Canvas { size = 4 }";
    // A real file is needed so the unwritable case can put a folder path under it.
    std::string stream = compileShow(ORANGE_SHOW);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string mentioned;
    };
    // The first two cases render the same file, and each checks a different part of the one
    // message.
    const Case cases[] = {
        {"malformed stream", {"--project", bad.string(), "--out", "x.png", "--time", "0"}, bad.string() + ": byte 8"},
        // Binary, so taken for a stream, with a word for whoever meant a source.
        {"neither", {"--project", bad.string(), "--out", "x.png", "--time", "0"}, "a show source would be text"},
        {"broken source", {"--project", brokenSource.string(), "--out", "x.png", "--time", "0"},
         brokenSource.string() + ":1:10: "},
        {"missing stream", {"--project", missing, "--out", "x.png", "--time", "0"}, missing},
        // A folder cannot be made inside a file.
        {"unwritable output",
         {"--project", stream, "--out", (directory / "show.bin" / "x.png").string(), "--time", "0"},
         (directory / "show.bin" / "x.png").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun rendered = render(c.args);
        if (skipped) TARNWICK_SKIP_WITHOUT_GL(rendered.err);
        // Every case, whatever its kind of failure, must exit with 1.
        EXPECT_EQ(rendered.code, 1);
        EXPECT_NE(rendered.err.find(c.mentioned), std::string::npos) << rendered.err;
    }
}

TEST_F(ShowCommandsGLTest, PlayWithoutADisplayPointsToRender) {
    fs::path music = directory / "music.ogg";
    // 8820 zero samples, that is 44100 / 10 for each of two channels, a tenth of a second of
    // silence.
    std::vector<int16_t> silence(44100 / 10 * 2, 0);
    Expected<void, Error> written = writeOggVorbisFile(music.string(), silence, {44100, 2});
    ASSERT_TRUE(written) << written.error().message;
    // Each ScopedEnvironment changes a variable for this test only. With both display variables
    // unset and SDL held to x11, no window can open, and the dummy audio driver needs no sound
    // device.
    test::ScopedEnvironment noX("DISPLAY", std::nullopt);
    test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", std::nullopt);
    test::ScopedEnvironment x11Only("SDL_VIDEODRIVER", "x11");
    test::ScopedEnvironment noAudio("SDL_AUDIODRIVER", "dummy");
    // The message must point to render both when the settings dialog would come first and when
    // --no-dialog skips it.
    for (bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "with the dialog" : "without the dialog");
        std::vector<std::string> args = {"play", "--music", music.string()};
        if (!dialog) args.push_back("--no-dialog");
        CommandRun played = runTarnwick(args);
        EXPECT_EQ(played.code, 1);
        EXPECT_NE(played.err.find("tarnwick render"), std::string::npos) << played.err;
    }
}

// Without any display, SDL tries every kind it knows, and their libraries
// complain on their own (a Wayland library about XDG_RUNTIME_DIR); none of
// that reaches standard error, only the program's message does.
TEST_F(ShowCommandsGLTest, PlayWithoutADisplayPrintsOnlyItsOwnMessage) {
    test::ScopedEnvironment noX("DISPLAY", std::nullopt);
    test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", std::nullopt);
    test::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // Unset, so SDL is left to try each video driver it knows.
    test::ScopedEnvironment anyDriver("SDL_VIDEODRIVER", std::nullopt);
    // Captures what is written to standard error until finish, apart from played.err.
    StderrCapture standardError;
    CommandRun played = runTarnwick({"play", "--no-dialog", "--no-music"});
    EXPECT_EQ(standardError.finish(), "");
    EXPECT_EQ(played.code, 1);
    // rfind from position 0 matches only at the start, so the error must begin with this message.
    EXPECT_EQ(played.err.rfind("tarnwick: cannot open the show's window", 0), 0u) << played.err;
}

}  // namespace
}  // namespace tarnwick
