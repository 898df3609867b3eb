#include "app/cli/ShowOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

TEST(ShowOptions, PlayDefaultsAreTheDialogDefaults) {
    auto parsed = parsePlayOptions({});
    ASSERT_TRUE(parsed);
    const PlayOptions& options = *parsed;
    EXPECT_TRUE(options.showDialog);
    EXPECT_FALSE(options.project);
    EXPECT_EQ(options.music, "Tarnwick.ogg");
    EXPECT_EQ(options.settings.width, 1024);
    EXPECT_EQ(options.settings.height, 768);
    EXPECT_EQ(options.settings.sampling, 2);
    EXPECT_EQ(options.settings.quality, 2);
    EXPECT_FLOAT_EQ(options.settings.aspectRatio, 4.0f / 3.0f);
    EXPECT_TRUE(options.settings.fullScreen);
    EXPECT_TRUE(options.settings.msLinear);
}

TEST(ShowOptions, PlayReadsEveryOption) {
    std::vector<std::string> args = {"--project", "show.bin", "--music", "song.ogg", "--width", "640",
                                     "--height", "480",     "--windowed", "--quality", "4", "--sampling", "0",
                                     "--aspect", "16:10",   "--ms-linear", "0"};
    auto parsed = parsePlayOptions(args);
    ASSERT_TRUE(parsed) << parsed.error().message;
    const PlayOptions& options = *parsed;
    EXPECT_EQ(*options.project, "show.bin");
    EXPECT_EQ(options.music, "song.ogg");
    // Settings given on the command line stand in for the dialog.
    EXPECT_FALSE(options.showDialog);
    EXPECT_EQ(options.settings.width, 640);
    EXPECT_EQ(options.settings.height, 480);
    EXPECT_FALSE(options.settings.fullScreen);
    EXPECT_EQ(options.settings.quality, 4);
    EXPECT_EQ(options.settings.sampling, 0);
    EXPECT_FLOAT_EQ(options.settings.aspectRatio, 1.6f);
    EXPECT_FALSE(options.settings.msLinear);
}

TEST(ShowOptions, PlayReadsTheAuthoringOptions) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool watch;
        double start;
        bool noMusic;
        bool allowSilence;
    };
    const Case cases[] = {
        {"none", {"--project", "show.tws"}, false, 0, false, false},
        {"watch", {"--project", "show.tws", "--watch"}, true, 0, false, false},
        {"start", {"--start", "12.5"}, false, 12.5, false, false},
        {"no music", {"--no-music"}, false, 0, true, false},
        {"allow silence", {"--allow-silence"}, false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parsePlayOptions(c.args);
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(parsed->watch, c.watch);
        EXPECT_EQ(parsed->startSeconds, c.start);
        EXPECT_EQ(parsed->noMusic, c.noMusic);
        EXPECT_EQ(parsed->allowSilence, c.allowSilence);
        // None of them replaces the dialog.
        EXPECT_TRUE(parsed->showDialog);
    }
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--watch"}, "--project"},
        {{"--start", "-1"}, "--start"},
        {{"--start"}, "--start"},
    };
    for (const auto& [args, mentioned] : bad) {
        SCOPED_TRACE(mentioned);
        auto parsed = parsePlayOptions(args);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(mentioned), std::string::npos) << parsed.error().message;
    }
}

TEST(ShowOptions, BadCommandLinesNameTheOption) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* mentioned;
    };
    const Case cases[] = {
        {"unknown option", {"--out", "x.png", "--time", "1", "--loud"}, "--loud"},
        {"value missing at the end", {"--out", "x.png", "--time"}, "--time"},
        {"width not a number", {"--out", "x.png", "--time", "1", "--width", "wide"}, "--width"},
        {"width zero", {"--out", "x.png", "--time", "1", "--width", "0"}, "--width"},
        {"height beyond the limit", {"--out", "x.png", "--time", "1", "--height", "99999"}, "--height"},
        {"sampling 3", {"--out", "x.png", "--time", "1", "--sampling", "3"}, "--sampling"},
        {"quality 5", {"--out", "x.png", "--time", "1", "--quality", "5"}, "--quality"},
        {"unknown aspect", {"--out", "x.png", "--time", "1", "--aspect", "3:2"}, "--aspect"},
        {"ms-linear 2", {"--out", "x.png", "--time", "1", "--ms-linear", "2"}, "--ms-linear"},
        {"negative time", {"--out", "x.png", "--time", "-1"}, "--time"},
        {"time not finite", {"--out", "x.png", "--time", "inf"}, "--time"},
        {"no output", {"--time", "1"}, "--out"},
        {"no time", {"--out", "x.png"}, "--time"},
        {"time and range", {"--out", "x.png", "--time", "1", "--from", "0", "--to", "1", "--fps", "2"}, "--time"},
        {"range without fps", {"--out", "x.png", "--from", "0", "--to", "1"}, "--fps"},
        {"range backwards", {"--out", "x.png", "--from", "2", "--to", "1", "--fps", "2"}, "--to"},
        {"empty range", {"--out", "x.png", "--from", "3", "--to", "3", "--fps", "25"}, "--to"},
        {"fps zero", {"--out", "x.png", "--from", "0", "--to", "1", "--fps", "0"}, "--fps"},
        {"range too long", {"--out", "x.png", "--from", "0", "--to", "100000", "--fps", "1000"}, "frames"},
        {"range beyond any count", {"--out", "x.png", "--from", "0", "--to", "1e300", "--fps", "25"}, "frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseRenderOptions(c.args);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(c.mentioned), std::string::npos)
            << parsed.error().message;
        if (c.mentioned[0] == '-') {
            EXPECT_EQ(parsed.error().place.option, c.mentioned);
        }
    }
    auto play = parsePlayOptions(std::vector<std::string>{"--music"});
    ASSERT_FALSE(play);
}

// A range is the frames at from + i / fps before its end, as export draws
// them: ranges that meet end to end draw no frame twice.
TEST(ShowOptions, RenderRangesExcludeTheirEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<double> times;
    };
    const Case cases[] = {
        {"one time", {"--time", "12.5"}, {12.5}},
        {"whole range", {"--from", "1", "--to", "2", "--fps", "4"}, {1, 1.25, 1.5, 1.75}},
        {"end between frames", {"--from", "0", "--to", "0.5", "--fps", "3"}, {0, 1 / 3.0}},
        {"one frame", {"--from", "3", "--to", "3.04", "--fps", "25"}, {3}},
        // 0.1 * 30 is 2.9999999999999996 in doubles; the frame at 0.1 s is
        // the end, and stays out.
        {"end on a frame despite rounding", {"--from", "0", "--to", "0.1", "--fps", "30"}, {0, 1 / 30.0, 2 / 30.0}},
        {"end just past a frame", {"--from", "0", "--to", "0.1001", "--fps", "30"}, {0, 1 / 30.0, 2 / 30.0, 0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--out", "frame.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto parsed = parseRenderOptions(args);
        ASSERT_TRUE(parsed) << parsed.error().message;
        const std::vector<double>& times = parsed->times;
        ASSERT_EQ(times.size(), c.times.size());
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9);
    }
}

TEST(ShowOptions, FramePathsCarryZeroPaddedNumbers) {
    EXPECT_EQ(framePath("out/shot.png", 0, 1), "out/shot.png");
    EXPECT_EQ(framePath("out/shot.png", 7, 10), "out/shot-0007.png");
    EXPECT_EQ(framePath("shot", 3, 5), "shot-0003");
    EXPECT_EQ(framePath("shot.png", 12345, 20000), "shot-12345.png");
    EXPECT_EQ(framePath("shot.png", 5, 100001), "shot-000005.png");
}

}  // namespace
}  // namespace tarnwick
