// The pieces a split export draws: part numbers read from the command line,
// the frames of each part, and the stamp a part file carries.
#include "app/offscreen/ExportPart.h"

#include "app/CommandRun.h"
#include "app/offscreen/JoinCommand.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The cases fix the accepted form: plain digits for index and count around one slash, with 1 ≤
// index ≤ count. A sign, a space, trailing text or a count as large as 100001 is refused. Every
// refusal must come back as a BadOptionValue error placed on the --part option.
TEST(ExportPartTest, PartNumbersAreKOfNWithKFromOneToN) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"1/1", true}, {"3/8", true},  {"8/8", true},  {"0/3", false},  {"4/3", false}, {"1/0", false},
        {"3", false},  {"a/b", false}, {"1/", false},  {"/2", false},   {"-1/2", false}, {"1/2x", false},
        {" 1/2", false}, {"1/100001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto part = parsePartNumber(c.text);
        EXPECT_EQ(part.has_value(), c.accepted);
        // Only a refused text has an error to look at; an accepted one is checked just for having
        // a value.
        if (!part) {
            EXPECT_EQ(part.error().kind, ErrorKind::BadOptionValue);
            EXPECT_EQ(part.error().place.option, "--part");
        }
    }
}

// For every pair of frame total and part count, parts 1 to count must tile [0, total) without gap
// or overlap, with sizes at most one frame apart. For example, 31 frames in 4 parts may only use
// sizes of 7 and 8, summing to 31.
TEST(ExportPartTest, PartsCoverTheRangeOnceInPiecesEqualWithinAFrame) {
    for (size_t total : {1u, 2u, 7u, 30u, 31u, 250u, 9839u}) {
        for (int32_t count : {1, 2, 3, 4, 7, 16}) {
            SCOPED_TRACE(std::to_string(total) + " frames in " + std::to_string(count) + " parts");
            size_t next = 0, smallest = total, largest = 0;
            for (int32_t index = 1; index <= count; ++index) {
                FrameSpan span = partFrames(total, {index, count});
                // Each part must start exactly where the previous one ended, so part 1 starts at
                // frame 0.
                EXPECT_EQ(span.first, next);
                next = span.end();
                smallest = std::min(smallest, span.count);
                largest = std::max(largest, span.count);
            }
            // After the last part, the running end must equal the total, so no frame is left out.
            EXPECT_EQ(next, total);
            // smallest starts at total and largest at 0, so the first span sets both of them.
            EXPECT_LE(largest - smallest, 1u);
        }
    }
    // Fewer frames than parts leave some parts empty; export refuses those.
    EXPECT_EQ(partFrames(2, {1, 3}).count, 0u);
}

TEST(ExportPartTest, AStampReadsBackAndNothingElseReadsAsOne) {
    // Fields in order: part 2 of 3, frames from 84 for 84 frames, a range of 250 frames, 25 fps, a
    // start of 10.5 s and crf 18.
    const PartStamp stamp{{2, 3}, {84, 84}, 250, 25, 10.5, 18};
    auto read = readStamp(stampText(stamp));
    ASSERT_TRUE(read.has_value()) << stampText(stamp);
    EXPECT_EQ(read->part.index, 2);
    EXPECT_EQ(read->part.count, 3);
    EXPECT_EQ(read->frames.first, 84u);
    EXPECT_EQ(read->frames.count, 84u);
    EXPECT_EQ(read->rangeFrames, 250u);
    EXPECT_EQ(read->fps, 25);
    EXPECT_DOUBLE_EQ(read->from, 10.5);
    EXPECT_EQ(read->crf, 18);
    // None of these may read as a stamp: empty text, unrelated text, a stamp with text after it, a
    // stamp cut after 40 characters, a span that runs backwards ([9, 4)), and a span that ends
    // past its range (11 of 10).
    for (const std::string& text : {std::string(), std::string("encoded by someone"), stampText(stamp) + " and more",
                                   stampText(stamp).substr(0, 40),
                                   std::string("tarnwick export part 1/2: frames [9, 4) of 10 at 25 fps from 0.000000 s, crf 18"),
                                   std::string("tarnwick export part 1/2: frames [0, 11) of 10 at 25 fps from 0.000000 s, crf 18")}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readStamp(text).has_value());
    }
}

// Both refusals exit with code 2 and name the offending option: --music given to a part, and a
// part number of 3 out of 2.
TEST(ExportPartTest, APartTakesNoMusicOfItsOwn) {
    test::CommandRun r = test::runTarnwick({"export", "--out", "part.mkv", "--part", "1/2", "--music", "song.ogg"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--music"), std::string::npos) << r.err;
    r = test::runTarnwick({"export", "--out", "part.mkv", "--part", "3/2"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--part"), std::string::npos) << r.err;
}

// A part of 30 frames at 10 fps from 0 s at 32 x 24, as the prober reads it.
PartFile part(const char* file, size_t first, size_t count) {
    PartFile made{file, PartStamp{{1, 1}, {first, count}, 30, 10, 0, 18}};
    made.width = 32;
    made.height = 24;
    made.codec = "h264";
    made.rate = "10/1";
    made.frames = count;
    // At 10 fps, frame first begins first / 10 s in, so a part from frame 10 starts at 1.0 s. The
    // "moved" case breaks exactly this.
    made.start = double(first) / 10;
    return made;
}

// Each variant changes one field of a part covering frames 10 to 29, so only that field can be at
// fault. Gaps, overlaps and missing ends blame the later part, the second copy, the lone first
// part, or the last part given.
TEST(ExportPartTest, AJoinTakesConsecutivePartsAlikeAndNamesTheOneAtFault) {
    struct Case {
        const char* name;
        std::vector<PartFile> parts;
        // Empty when the parts join.
        const char* blamed;
    };
    PartFile wide = part("wide", 10, 20);
    wide.width = 40;
    PartFile fast = part("fast", 10, 20);
    fast.stamp.fps = 20;
    fast.rate = "20/1";
    PartFile codec = part("codec", 10, 20);
    codec.codec = "hevc";
    PartFile crf = part("crf", 10, 20);
    crf.stamp.crf = 0;
    PartFile range = part("range", 10, 20);
    range.stamp.rangeFrames = 31;
    PartFile later = part("later", 10, 20);
    later.stamp.from = 1;
    PartFile short_ = part("short", 10, 20);
    short_.frames = 19;
    PartFile moved = part("moved", 10, 20);
    moved.start = 0;
    const Case cases[] = {
        {"one part", {part("a", 0, 30)}, ""},
        {"three in order", {part("a", 0, 10), part("b", 10, 10), part("c", 20, 10)}, ""},
        {"three out of order", {part("c", 20, 10), part("a", 0, 10), part("b", 10, 10)}, ""},
        {"a gap", {part("a", 0, 10), part("c", 20, 10)}, "c"},
        {"an overlap", {part("a", 0, 12), part("b", 10, 20)}, "b"},
        {"a part twice", {part("a", 0, 10), part("b", 10, 20), part("b2", 10, 20)}, "b2"},
        {"the first missing", {part("b", 10, 20)}, "b"},
        {"the last missing", {part("a", 0, 10), part("b", 10, 10)}, "b"},
        {"another size", {part("a", 0, 10), wide}, "wide"},
        {"another rate", {part("a", 0, 10), fast}, "fast"},
        {"another codec", {part("a", 0, 10), codec}, "codec"},
        {"another quality", {part("a", 0, 10), crf}, "crf"},
        {"another range's length", {part("a", 0, 10), range}, "range"},
        {"another range's start", {part("a", 0, 10), later}, "later"},
        {"cut short", {part("a", 0, 10), short_}, "short"},
        {"time stamps that do not continue the range's", {part("a", 0, 10), moved}, "moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parts are copied because checkParts reorders them: after "three out of order" is
        // accepted, they must be in frame order.
        std::vector<PartFile> parts = c.parts;
        Expected<void, Error> checked = checkParts(parts);
        // An empty blamed name marks a case whose parts must join.
        if (c.blamed[0] == '\0') {
            EXPECT_TRUE(checked.has_value()) << describe(checked.error());
            for (size_t i = 1; i < parts.size(); ++i) {
                // After a successful check, each part starts at the frame where the previous one
                // ends.
                EXPECT_EQ(parts[i].stamp.frames.first, parts[i - 1].stamp.frames.end());
            }
            continue;
        }
        ASSERT_FALSE(checked.has_value());
        EXPECT_EQ(checked.error().kind, ErrorKind::BadPart);
        EXPECT_EQ(checked.error().place.file, c.blamed) << describe(checked.error());
    }
}

}  // namespace
}  // namespace tarnwick
