// The built-in show through the post-process anti-aliasing pass, against the
// same frames without it: the pass may change pixels only where the picture
// has an edge. A coarse check that holds however the show looks.
#include "app/offscreen/OffscreenShow.h"

#include "app/EmbeddedShow.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tarnwick {
namespace {

constexpr int32_t WIDTH = 192;
constexpr int32_t HEIGHT = 108;

// The frames at fractions of the show's length, drawn with or without the pass.
Expected<std::vector<std::vector<uint8_t>>, Error> builtInShowFrames(bool postAntiAliasing) {
    Settings settings;
    settings.quality = 0;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.aspectRatio = float(WIDTH) / float(HEIGHT);
    settings.sampling = 0;
    settings.postAntiAliasing = postAntiAliasing;
    auto show = OffscreenShow::open(embeddedShow(), settings);
    if (!show) return unexpected(std::move(show.error()));
    std::vector<double> times;
    for (double fraction : {0.2, 0.45, 0.7, 0.9}) times.push_back(fraction * (*show)->lengthSeconds());
    std::vector<std::vector<uint8_t>> frames;
    (*show)->drawFrames(times, [&](std::vector<uint8_t>& frame) {
        frames.push_back(frame);
        return true;
    });
    return frames;
}

int32_t luma(const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
    const uint8_t* p = frame.data() + (size_t(y) * WIDTH + size_t(x)) * 4;
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}

// The pass takes a pixel for an edge when the lumas of the 2 x 2 blocks
// around its corners span at least 1/32 (8 levels): then some pixel of its
// 3 x 3 block differs from it by half that.
bool nearAnEdge(const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
    constexpr int32_t LEAST_CONTRAST = 4 - 1;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= WIDTH || ny >= HEIGHT) continue;
            if (std::abs(luma(frame, nx, ny) - luma(frame, x, y)) >= LEAST_CONTRAST) return true;
        }
    }
    return false;
}

// One show at a time: an off-screen show draws with the context made
// current last.
TEST(PostAntiAliasingShow, TheBuiltInShowChangesOnlyNearItsEdges) {
    auto plain = builtInShowFrames(false);
    if (!plain && plain.error().kind == ErrorKind::NoDisplay) TARNWICK_SKIP_WITHOUT_GL(plain.error().message);
    ASSERT_TRUE(plain) << plain.error().message;
    auto smoothed = builtInShowFrames(true);
    ASSERT_TRUE(smoothed) << smoothed.error().message;
    ASSERT_EQ(plain->size(), smoothed->size());
    size_t changed = 0;
    for (size_t i = 0; i < plain->size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const std::vector<uint8_t>&before = (*plain)[i], &after = (*smoothed)[i];
        ASSERT_EQ(before.size(), size_t(WIDTH * HEIGHT * 4));
        ASSERT_EQ(after.size(), before.size());
        size_t awayFromEdges = 0;
        for (int32_t y = 0; y < HEIGHT; ++y) {
            for (int32_t x = 0; x < WIDTH; ++x) {
                const size_t at = (size_t(y) * WIDTH + size_t(x)) * 4;
                // One level either way is not the pass: the frame it smooths
                // is drawn into a texture rather than the window, which
                // softpipe rounds a level apart in places.
                bool same = true;
                for (size_t c = 0; c < 3; ++c) same = same && std::abs(int(before[at + c]) - int(after[at + c])) <= 1;
                if (same) continue;
                ++changed;
                awayFromEdges += !nearAnEdge(before, x, y);
            }
        }
        EXPECT_EQ(awayFromEdges, 0u);
    }
    EXPECT_GT(changed, 0u) << "the pass changed nothing: is it applied?";
}

}  // namespace
}  // namespace tarnwick
