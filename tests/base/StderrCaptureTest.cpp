#include "base/StderrCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// Whatever reaches file descriptor 2, written by the C library or straight
// to the descriptor as system libraries do, is kept; afterwards standard
// error is the same file as before.
TEST(StderrCapture, KeepsWhatLibrariesWriteAndPutsStandardErrorBack) {
    struct stat before {};
    ASSERT_EQ(fstat(STDERR_FILENO, &before), 0);
    std::string captured;
    {
        StderrCapture capture;
        std::fprintf(stderr, "ALSA lib pcm.c: ");
        ASSERT_EQ(write(STDERR_FILENO, "Unknown PCM default\n", 20), 20);
        captured = capture.finish();
        EXPECT_EQ(capture.finish(), "");
    }
    EXPECT_EQ(captured, "ALSA lib pcm.c: Unknown PCM default\n");
    struct stat after {};
    ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
}  // namespace tarnwick
