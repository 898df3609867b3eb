/*
 * Checks the contact sheet, a grid of frames rendered across a time range. The layout maths is
 * tested directly. Then the compiled orange show is rendered through the program into a PNG, which
 * is read back pixel by pixel: the middle colour of each thumbnail and the label strip under it.
 * Finally, usage errors are checked for exit code 2 and their message.
 */
#include "app/CommandRun.h"
#include "app/offscreen/ContactSheet.h"
#include "app/OrangeShow.h"

#include "platform/fonts/TextRasterizer.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test::CommandRun;
using test::ORANGE_SHOW;
using test::runTarnwick;

// Columns are the count up to 5, and rows are as many as needed. A frame keeps its shape and may
// shrink but never grows. The sheet adds an 8-pixel margin, a 20-pixel label strip under each
// thumbnail and an 8-pixel gap, so one 100 x 50 frame gives 8 + 108 = 116 by 8 + 50 + 20 + 8 = 86.
TEST(ContactSheetLayout, FillsRowsOfFiveAndNeverEnlargesAFrame) {
    struct Case {
        size_t count;
        int32_t frameWidth, frameHeight;
        ContactSheetLayout expected;
    };
    const Case cases[] = {
        // 8 + 5 x (64 + 8) wide, 8 + (48 + 20 + 8) high.
        {5, 64, 48, {5, 1, 64, 48, 368, 84}},
        // Two rows; 1280 x 720 shrinks to 256 x 144: 8 + 5 x 264, 8 + 2 x 172.
        {7, 1280, 720, {5, 2, 256, 144, 1328, 352}},
        {1, 100, 50, {1, 1, 100, 50, 116, 86}},
    };
    for (const Case& c : cases) {
        ContactSheetLayout got = ContactSheet::layout(c.count, c.frameWidth, c.frameHeight);
        EXPECT_EQ(got.columns, c.expected.columns) << c.count;
        EXPECT_EQ(got.rows, c.expected.rows) << c.count;
        EXPECT_EQ(got.thumbWidth, c.expected.thumbWidth) << c.count;
        EXPECT_EQ(got.thumbHeight, c.expected.thumbHeight) << c.count;
        EXPECT_EQ(got.width, c.expected.width) << c.count;
        EXPECT_EQ(got.height, c.expected.height) << c.count;
    }
}

// The orange show from 0 to 10 s every 2.5 s, each frame labelled with its
// time. At 10 s the clips have ended and nothing draws: that frame is
// black, as a frame rendered alone at 10 s is, not the orange before it.
TEST(ContactSheetCommand, OneGridOfLabelledFrames) {
    // A folder named after the process id, so test runs at the same time do not share files.
    fs::path directory = fs::temp_directory_path() / ("tarnwick-contact-sheet-" + std::to_string(getpid()));
    fs::create_directories(directory);
    std::ofstream(directory / "show.tws") << ORANGE_SHOW;
    std::string stream = (directory / "show.bin").string();
    // The show is compiled first, because render reads the compiled stream through --project.
    ASSERT_EQ(runTarnwick({"compile", (directory / "show.tws").string(), "-o", stream}).code, 0);
    std::string sheetPath = (directory / "sheet.png").string();
    CommandRun r = runTarnwick({"render", "--project", stream, "--contact-sheet", sheetPath, "--from", "0", "--to",
                                "10", "--every", "2.5", "--width", "64", "--height", "48"});
    // Skips instead of failing when the program reports that it cannot draw off-screen.
    if (r.err.find("cannot draw off-screen") != std::string::npos) TARNWICK_SKIP_WITHOUT_GL(r.err);
    ASSERT_EQ(r.code, 0) << r.err;
    Expected<test::PngFile, Error> read = test::readPngFile(sheetPath);
    ASSERT_TRUE(read) << read.error().message;
    const test::PngFile& sheet = *read;
    // 368 x 84 is the first layout case: five 64 x 48 frames in one row.
    ASSERT_EQ(sheet.width, 368);
    ASSERT_EQ(sheet.height, 84);
    // The address of pixel (x, y) in the row-major RGBA buffer, 4 bytes a pixel.
    auto pixel = [&](int32_t x, int32_t y) { return &sheet.rgba[(size_t(y) * size_t(sheet.width) + size_t(x)) * 4]; };

    const char* labels[] = {"0.00 s", "2.50 s", "5.00 s", "7.50 s", "10.00 s"};
    for (int32_t cell = 0; cell < 5; ++cell) {
        SCOPED_TRACE(labels[cell]);
        // Cells are 64 + 8 = 72 pixels apart after the 8-pixel margin, and the thumbnail's middle
        // is 32 across and 24 down.
        const int32_t left = 8 + cell * 72;
        const uint8_t* middle = pixel(left + 32, 8 + 24);
        const bool ended = cell == 4;
        EXPECT_EQ(middle[0], ended ? 0 : 255);
        EXPECT_EQ(middle[1], ended ? 0 : 128);
        EXPECT_EQ(middle[2], 0);
        // The strip under the thumbnail is the label's white ink over the
        // sheet's grey 32, mixed by the glyphs' coverage.
        std::vector<uint8_t> ink = rasterizeText({"DejaVu Sans", 0, 13.0f, true, false, labels[cell]}, {64, 20, 2, 3});
        int32_t inked = 0;
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                int32_t coverage = ink[size_t(y) * 64 + size_t(x)];
                const uint8_t* got = pixel(left + x, 8 + 48 + y);
                if (coverage > 128) ++inked;
                ASSERT_NEAR(got[0], 32 + 223 * coverage / 255, 1) << x << "," << y;
            }
        }
        // At least 20 mostly inked pixels, so a strip left plain grey cannot pass.
        EXPECT_GT(inked, 20);
    }
    fs::remove_all(directory);
}

// Each bad set of arguments must exit with 2 and put the given text in the error output. The cases
// are: a sheet without --every, a sheet or single frame that is not PNG, a zero step, and --every
// without a sheet.
TEST(ContactSheetCommand, NeedsARangeAndAStepAndWritesPngOnly) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"render", "--contact-sheet", "s.png", "--from", "0", "--to", "4"}, "--every"},
        {{"render", "--contact-sheet", "s.jpg", "--from", "0", "--to", "4", "--every", "1"}, "not 's.jpg'"},
        {{"render", "--contact-sheet", "s.png", "--from", "0", "--to", "4", "--every", "0"}, "more than 0"},
        {{"render", "--out", "frame.jpg", "--time", "1"}, "not 'frame.jpg'"},
        {{"render", "--out", "f.png", "--from", "0", "--to", "1", "--every", "1"}, "--every goes with"},
    };
    for (const Case& c : cases) {
        CommandRun r = runTarnwick(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tarnwick
