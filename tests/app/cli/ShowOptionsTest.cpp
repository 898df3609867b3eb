/*
 * Checks the command-line parsing behind the play, render and export commands, with no window, GL
 * context or show file needed. parsePlayOptions, parseRenderOptions and parseExportOptions each
 * return an Expected. It holds either an options struct or an Error whose place.option names the
 * option at fault. The tests pin down the play defaults, which options stand in for the settings
 * dialog, and the two spellings of anti-aliasing. They also cover how a render range becomes frame
 * times without its end, and where its numbering starts. Finally, they cover how checkFrameName
 * and framePath turn an output name into numbered file names.
 */
#include "app/cli/ShowOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarnwick {
namespace {

TEST(ShowOptions, PlayDefaultsAreTheDialogDefaults) {
    // An empty argument list yields the dialog's defaults.
    auto parsed = parsePlayOptions({});
    ASSERT_TRUE(parsed);
    const PlayOptions& options = *parsed;
    EXPECT_TRUE(options.showDialog);
    // No project means the built-in show.
    EXPECT_FALSE(options.project);
    // The show's own music: the built-in show's, or Tarnwick.ogg for a file.
    EXPECT_FALSE(options.music);
    EXPECT_EQ(options.settings.width, 1024);
    EXPECT_EQ(options.settings.height, 768);
    EXPECT_EQ(options.settings.sampling, 2);
    EXPECT_EQ(options.settings.quality, 2);
    EXPECT_FLOAT_EQ(options.settings.aspectRatio, 4.0f / 3.0f);
    EXPECT_TRUE(options.settings.fullScreen);
    EXPECT_TRUE(options.settings.msLinear);
    // Left unset, so the driver's default applies.
    EXPECT_FALSE(options.antiAliasing);
}

TEST(ShowOptions, PlayReadsEveryOption) {
    // --windowed clears fullScreen, --aspect 16:10 becomes 1.6, and --ms-linear 0 turns msLinear
    // off.
    std::vector<std::string> args = {"--project", "show.bin", "--music", "song.ogg", "--width", "640",
                                     "--height", "480",     "--windowed", "--quality", "4", "--sampling", "0",
                                     "--aspect", "16:10",   "--ms-linear", "0"};
    auto parsed = parsePlayOptions(args);
    ASSERT_TRUE(parsed) << parsed.error().message;
    const PlayOptions& options = *parsed;
    // project and music are optionals, dereferenced only after the parse has succeeded.
    EXPECT_EQ(*options.project, "show.bin");
    EXPECT_EQ(*options.music, "song.ogg");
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
    // Project, watch, start, no-music and allow-silence are not settings; start defaults to 0.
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
        // Exact comparison of doubles holds here because 0 and 12.5 are exact in binary.
        EXPECT_EQ(parsed->startSeconds, c.start);
        EXPECT_EQ(parsed->noMusic, c.noMusic);
        EXPECT_EQ(parsed->allowSilence, c.allowSilence);
        // None of them replaces the dialog.
        EXPECT_TRUE(parsed->showDialog);
    }
    // --watch needs --project; --start needs a value that is not negative. Each message must name
    // the option.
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

// One choice, in two spellings, for every command that draws the show; left
// out, the command takes the driver's default.
TEST(ShowOptions, EveryShowCommandReadsTheAntiAliasing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<AntiAliasing> chosen;
    };
    // --sampling 0, 2 and 4 map to off, 2x and 4x; post is only reachable through --anti-aliasing,
    // which also takes the = form.
    const Case cases[] = {
        {"not given: the driver's default", {}, std::nullopt},
        {"off", {"--anti-aliasing", "off"}, AntiAliasing::Off},
        {"post", {"--anti-aliasing=post"}, AntiAliasing::PostProcess},
        {"2x", {"--anti-aliasing", "2x"}, AntiAliasing::Multisample2x},
        {"4x", {"--anti-aliasing", "4x"}, AntiAliasing::Multisample4x},
        {"sampling 0 is off", {"--sampling", "0"}, AntiAliasing::Off},
        {"sampling 2 is 2x", {"--sampling", "2"}, AntiAliasing::Multisample2x},
        {"sampling 4 is 4x", {"--sampling", "4"}, AntiAliasing::Multisample4x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto play = parsePlayOptions(c.args);
        ASSERT_TRUE(play) << play.error().message;
        EXPECT_EQ(play->antiAliasing, c.chosen);
        // A setting given replaces the dialog, this one too.
        EXPECT_EQ(play->showDialog, !c.chosen);

        // Render refuses a command line without --out and --time, and export one without --out, so
        // these are put in front of the shared arguments.
        std::vector<std::string> renderArgs = {"--out", "x.png", "--time", "1"};
        renderArgs.insert(renderArgs.end(), c.args.begin(), c.args.end());
        auto render = parseRenderOptions(renderArgs);
        ASSERT_TRUE(render) << render.error().message;
        EXPECT_EQ(render->antiAliasing, c.chosen);

        std::vector<std::string> exportArgs = {"--out", "x.mp4"};
        exportArgs.insert(exportArgs.end(), c.args.begin(), c.args.end());
        auto exported = parseExportOptions(exportArgs);
        ASSERT_TRUE(exported) << exported.error().message;
        EXPECT_EQ(exported->antiAliasing, c.chosen);
    }

    // Naming both spellings at once is refused, and the blame falls on --sampling whichever of the
    // two comes first.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--anti-aliasing", "8x"}, "--anti-aliasing"},
        {{"--anti-aliasing", "fxaa"}, "--anti-aliasing"},
        {{"--anti-aliasing", "post", "--sampling", "0"}, "--sampling"},
        {{"--sampling", "4", "--anti-aliasing", "4x"}, "--sampling"},
    };
    for (const auto& [args, option] : bad) {
        // args[1] is the first option's value, which tells the four cases apart.
        SCOPED_TRACE(args[1]);
        auto parsed = parsePlayOptions(args);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().place.option, option);
    }
}

TEST(ShowOptions, BadCommandLinesNameTheOption) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* mentioned;
    };
    // The last two cases fail on the count: 100000 s at 1000 frames a second is 1e8 frames, and
    // 1e300 s at 25 is beyond any int64. Both are reported as frames, not as an option.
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
        // Only messages that name an option carry it as their place; the two frame-count cases are
        // checked by their message alone.
        if (c.mentioned[0] == '-') {
            EXPECT_EQ(parsed.error().place.option, c.mentioned);
        }
    }
    // A trailing --music with no path is refused by play too.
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
    // For 0 to 0.5 s at 3, the frames are 0 and 1/3 s, since 2/3 s is past the end. For 3 to 3.04
    // s at 25, the end is exactly 3 + 1/25, so only 3 s remains. For 0.1001 s, 0.1001 × 30 is
    // 3.003, so the frame at 0.1 s lies before the end and is kept.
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
        // 1e-9 allows for the rounding in from + i / fps.
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9);
    }
}

TEST(ShowOptions, FramePathsCarryZeroPaddedNumbers) {
    struct Case {
        const char* out;
        int64_t number;
        int64_t last;
        const char* path;
    };
    // Numbers take at least four digits, and more when last needs them. With last 19999 they take
    // five, so 12345 fits; with last 100000 they take six, so 5 becomes 000005. Without a mark,
    // "-" and the number go before the extension, or at the end when there is none. A run of # is
    // a minimum width, so 250 overflows "##" instead of being cut, and %% stands for one %.
    const Case cases[] = {
        {"out/shot.png", 7, 9, "out/shot-0007.png"},
        {"shot", 3, 4, "shot-0003"},
        {"shot.png", 12345, 19999, "shot-12345.png"},
        {"shot.png", 5, 100000, "shot-000005.png"},
        // A mark in the file name takes the number, as wide as the run of #.
        {"out/f-####.png", 250, 260, "out/f-0250.png"},
        {"f-##.png", 250, 260, "f-250.png"},
        {"f#.png", 7, 9, "f7.png"},
        {"f-%06d.png", 42, 50, "f-000042.png"},
        {"f-%d.png", 42, 50, "f-42.png"},
        {"100%%-%03d.png", 5, 9, "100%-005.png"},
        // Only the file name is looked at.
        {"a#b/f.png", 1, 9, "a#b/f-0001.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        ASSERT_TRUE(checkFrameName(c.out, "--out"));
        // last is passed so that every frame of one range gets the same width, whatever its own
        // number.
        EXPECT_EQ(framePath(c.out, c.number, c.last), c.path);
    }
}

// Nothing printf-like but %d and %0Nd gets through: the name never reaches
// printf, and a name that printf would read otherwise is refused.
TEST(ShowOptions, FrameNamesRefuseOtherConversions) {
    // Refused: conversions other than d, a width without a leading zero or a zero without a width,
    // %099d, a lone or trailing %, and names with more than one mark, whether two runs of #, #
    // beside %04d or two %d.
    for (const char* out : {"f-%s.png", "f-%n.png", "f-%5d.png", "f-%x.png", "f-%.png", "f%", "f-%0d.png",
                            "f-%099d.png", "f-##-#.png", "f-#%04d.png", "f-%d%d.png"}) {
        SCOPED_TRACE(out);
        auto checked = checkFrameName(out, "--out");
        ASSERT_FALSE(checked);
        // The error blames whichever option name the caller passes in.
        EXPECT_EQ(checked.error().kind, ErrorKind::BadOptionValue);
        EXPECT_EQ(checked.error().place.option, "--out");
    }
}

// A range numbers its frames by their place in the whole show at its frame
// rate, so pieces rendered apart make one sequence.
TEST(ShowOptions, RangesNumberFramesFromTheShowsStart) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<int64_t> first;
    };
    // A single time has no numbering. Otherwise the first number is the first frame at or after
    // from: 10 × 25 = 250, 0 gives 0, and 10.02 × 25 = 250.5 gives 251.
    const Case cases[] = {
        {"single frame", {"--out", "x.png", "--time", "10"}, std::nullopt},
        {"from 10 s at 25", {"--out", "x.png", "--from", "10", "--to", "11", "--fps", "25"}, 250},
        {"from the start", {"--out", "x.png", "--from", "0", "--to", "1", "--fps", "25"}, 0},
        // 10.02 s lies between frames 250 and 251; a range up to 10.02 s
        // ends with 250.
        {"from between frames", {"--out", "x.png", "--from", "10.02", "--to", "11", "--fps", "25"}, 251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseRenderOptions(c.args);
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(parsed->firstFrameNumber, c.first);
    }
}

TEST(ShowOptions, TheAspectFollowsTheResolutionUnlessGiven) {
    struct Case {
        std::vector<std::string> args;
        float aspect;
    };
    // Width over height picks the aspect: 1280/720 = 16/9, 1280/1024 = 1.25, 1920/1200 = 1.6, and
    // the default 1024 by 768 gives 4/3. A given --aspect overrides it.
    const Case cases[] = {
        {{}, 4.0f / 3.0f},
        {{"--width", "1280", "--height", "720"}, 16.0f / 9.0f},
        {{"--width", "1280", "--height", "1024"}, 1.25f},
        {{"--width", "1920", "--height", "1200"}, 1.6f},
        {{"--width", "1280", "--height", "720", "--aspect", "4:3"}, 4.0f / 3.0f},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--out", "x.png", "--time", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto parsed = parseRenderOptions(args);
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_FLOAT_EQ(parsed->settings.aspectRatio, c.aspect) << args[5];
    }
}

TEST(ShowOptions, ExtensionsAreCheckedInAnyCase) {
    // Upper, mixed and lower case extensions are all accepted.
    for (const char* out : {"x.PNG", "x.Png", "x.png"}) {
        EXPECT_TRUE(parseRenderOptions(std::vector<std::string>{"--out", out, "--time", "1"})) << out;
    }
    for (const char* out : {"x.MP4", "x.Mkv", "x.mov"}) {
        EXPECT_TRUE(parseExportOptions(std::vector<std::string>{"--out", out})) << out;
    }
    // Formats outside each command's list are refused: avi for export, jpg for render.
    EXPECT_FALSE(parseExportOptions(std::vector<std::string>{"--out", "x.avi"}));
    EXPECT_FALSE(parseRenderOptions(std::vector<std::string>{"--out", "x.jpg", "--time", "1"}));
}

}  // namespace
}  // namespace tarnwick
