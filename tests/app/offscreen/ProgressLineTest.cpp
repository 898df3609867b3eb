/*
 * Checks the progress line printed while frames are drawn and the pipeline that hands frames to a
 * writer. A ProgressLine takes a stream, whether that stream is a terminal, a label, the frame
 * total and a clock function, so each test moves time by changing a captured variable. text
 * formats one line, update prints it now and then, and finish prints the last one. A FramePipeline
 * takes a per-frame writer and two counts; frames go in through push, and finish and written
 * report whether every frame reached the writer.
 */
#include "app/offscreen/FramePipeline.h"
#include "app/offscreen/ProgressLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>

namespace tarnwick {
namespace {

// The rate is frames done over the time since construction, and the time left is the remaining
// frames at that rate: 250 frames in 10 s give 25 fps, and 350 / 25 = 14 s, printed as 0:14. Once
// done equals the total, no time left is shown.
TEST(ProgressLine, SaysFramesRateAndTimeLeft) {
    double now = 100;
    std::ostringstream err;
    ProgressLine line(err, false, "export", 600, [&] { return now; });
    EXPECT_EQ(line.text(0), "export: 0/600 frames");
    now = 110;  // 250 frames in 10 s: 25 fps, 350 frames = 14 s to go.
    EXPECT_EQ(line.text(250), "export: 250/600 frames, 25.0 fps, 0:14 left");
    now = 130;  // 600 in 30 s.
    EXPECT_EQ(line.text(600), "export: 600/600 frames, 20.0 fps");
}

TEST(ProgressLine, PlainLinesAtEveryTenthWhenNotATerminal) {
    double now = 0;
    std::ostringstream err;
    ProgressLine line(err, false, "render", 20, [&] { return now; });
    for (size_t done = 1; done <= 20; ++done) {
        now += 1;
        line.update(done);
    }
    line.finish(20);
    std::string text = err.str();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Every second frame is a tenth; the last comes from finish alone.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
    // After 2 s with 2 of 20 frames done, the rate is 1 fps and 18 frames remain, so 18 s prints
    // as 0:18.
    EXPECT_NE(text.find("render: 2/20 frames, 1.0 fps, 0:18 left\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("render: 20/20 frames, 1.0 fps\n")) << text;
}

// On a terminal the line is redrawn in place after '\r', and only finish ends it with a newline.
// 100 frames over 10 s at four redraws a second give about 40 redraws, which the bounds of 30 and
// 42 surround.
TEST(ProgressLine, OneRewrittenLineOnATerminal) {
    double now = 0;
    std::ostringstream err;
    ProgressLine line(err, true, "render", 100, [&] { return now; });
    for (size_t done = 1; done <= 100; ++done) {
        now += 0.1;  // Ten frames a second, redrawn at most four times a second.
        line.update(done);
    }
    line.finish(100);
    std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    size_t redraws = size_t(std::count(text.begin(), text.end(), '\r'));
    EXPECT_GE(redraws, 30u);
    EXPECT_LE(redraws, 42u);
}

// Each index from 0 to 49 must reach the writer exactly once with its own frame, whose first byte
// equals the index. The writer locks a mutex because it may be called from more than one thread.
TEST(FramePipeline, WritesEveryFrameOnceAndStopsAtTheFirstFailure) {
    std::mutex mutex;
    std::multiset<size_t> seen;
    {
        FramePipeline pipeline(
            [&](size_t index, std::vector<uint8_t>& frame) -> Expected<void, Error> {
                EXPECT_EQ(frame[0], uint8_t(index));
                std::lock_guard lock(mutex);
                seen.insert(index);
                return {};
            },
            3, 2);
        for (size_t i = 0; i < 50; ++i) ASSERT_TRUE(pipeline.push({uint8_t(i)}));
        EXPECT_TRUE(pipeline.finish());
        EXPECT_EQ(pipeline.written(), 50u);
    }
    ASSERT_EQ(seen.size(), 50u);
    for (size_t i = 0; i < 50; ++i) EXPECT_EQ(seen.count(i), 1u);

    // The writer fails on frame 3, so push must start returning false at some point. finish must
    // return that first error with its file, and written counts only frames 0 to 2.
    FramePipeline failing(
        [&](size_t index, std::vector<uint8_t>&) -> Expected<void, Error> {
            if (index == 3)
                return unexpectedError(ErrorKind::FileUnwritable, "disk full", ErrorPlace::inFile("frame-3.png"));
            return {};
        },
        1, 1);
    size_t accepted = 0;
    for (size_t i = 0; i < 100 && failing.push({0}); ++i) ++accepted;
    auto finished = failing.finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().kind, ErrorKind::FileUnwritable);
    EXPECT_EQ(finished.error().place.file, "frame-3.png");
    EXPECT_LT(accepted, 100u);
    EXPECT_EQ(failing.written(), 3u);
}

}  // namespace
}  // namespace tarnwick
