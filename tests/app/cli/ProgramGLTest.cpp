// render as a user runs it: the built program drawing the orange show (orange
// for its first ten seconds) off-screen in a folder of its own.
#include "app/OrangeShow.h"
#include "app/ProgramResult.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test::ProgramResult;

class ProgramGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tarnwick-program-gl-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "show.tws") << test::ORANGE_SHOW;
    }
    void TearDown() override { fs::remove_all(folder); }

    // render of show.tws, small and single-sampled.
    ProgramResult render(const std::vector<std::string>& extra, const std::string& stdoutPath = {}) {
        std::vector<std::string> args = {"render", "show.tws", "--width=32", "--height=24", "--sampling=0"};
        args.insert(args.end(), extra.begin(), extra.end());
        ProgramResult r = test::runProgram(args, folder, stdoutPath);
        skipped = r.err.find("cannot draw off-screen") != std::string::npos;
        return r;
    }

    uint8_t red(const std::string& png) { return test::readPngFile((folder / png).string()).value().rgba[0]; }

    fs::path folder;
    bool skipped = false;
};

// Times past the end draw what lies past the end, whatever their size, and
// say how long the show is; none wraps round into the show.
TEST_F(ProgramGLTest, TimesPastTheEndDrawPastTheEndWithAWarning) {
    struct Case {
        const char* name;
        const char* time;
        uint8_t red;
        bool warned;
    };
    const Case cases[] = {
        {"in the show", "3", 255, false},
        {"at the end", "10", 0, true},
        // 2^32 ms past 3 s: a 32-bit millisecond count wraps to 3 s.
        {"past 32 bits of milliseconds", "4294970.296", 0, true},
        {"beyond any count", "1e300", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult r = render({"--out", "t.png", "--time", c.time});
        if (skipped) TARNWICK_SKIP_WITHOUT_GL(r.err);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(red("t.png"), c.red);
        EXPECT_EQ(r.err.find("past the end of the show, which is 10 s long") != std::string::npos, c.warned)
            << r.err;
    }
}

// Frames are numbered by their place in the show, at the mark the name
// carries; the folder is made; the list names every file.
TEST_F(ProgramGLTest, RangesLandInOneNumberedSequence) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"number before the extension",
         {"--out", "a/b/f.png", "--from", "9", "--to", "9.1", "--fps", "25"},
         {"a/b/f-0225.png", "a/b/f-0226.png", "a/b/f-0227.png"}},
        {"run of #", {"--out=c/g-###.png", "--from=9.5", "--to=9.6", "--fps=20"}, {"c/g-190.png", "c/g-191.png"}},
        {"printf number", {"--out", "h-%06d.png", "--from", "0", "--to", "0.1", "--fps", "10"}, {"h-000000.png"}},
        {"past the end", {"--out", "p.png", "--from", "10", "--to", "10.5", "--fps", "2"}, {"p-0020.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult r = render(c.args);
        if (skipped) TARNWICK_SKIP_WITHOUT_GL(r.err);
        ASSERT_EQ(r.code, 0) << r.err;
        std::string listed;
        for (const std::string& file : c.files) {
            listed += file + "\n";
            EXPECT_TRUE(fs::exists(folder / file)) << file;
        }
        EXPECT_EQ(r.out, listed);
    }
}

// An output that cannot be written is refused before anything is drawn:
// no progress, no frame.
TEST_F(ProgramGLTest, UnwritableOutputsAreRefusedBeforeDrawing) {
    std::ofstream(folder / "file") << "x";
    fs::create_directories(folder / "folder.png");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* mentioned;
    };
    const Case cases[] = {
        {"folder inside a file", {"--out", "file/x.png", "--from", "0", "--to", "1", "--fps", "4"}, "file/x-0000.png"},
        {"output is a folder", {"--out", "folder.png", "--time", "1"}, "folder.png"},
        {"missing device", {"--out", "/proc/tarnwick/x.png", "--time", "1"}, "/proc/tarnwick"},
        {"sheet in a read-only place",
         {"--contact-sheet", "/proc/sheet.png", "--from", "0", "--to", "4", "--every", "2"},
         "/proc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult r = render(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.mentioned), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("frames"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ProgramGLTest, TheListOfFilesMustReachStandardOutput) {
    ProgramResult r = render({"--out", "f.png", "--time", "1"}, "/dev/full");
    if (skipped) TARNWICK_SKIP_WITHOUT_GL(r.err);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tarnwick
