#include "app/player/GlLoadingScreen.h"

#include "core/Project.h"
#include "project/ProjectReader.h"
#include "render/RenderContext.h"
#include "support/HeadlessGL.h"
#include "support/SampleStreams.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::StreamBytes;

TEST(LoadingBar, WidthAndBrightnessFollowTheProgress) {
    struct Case {
        const char* name;
        float progress;
        float right;
        float brightness;
    };
    const Case cases[] = {
        {"nothing read", 0.0f, -0.8f, 1.0f},
        {"half of the reading", 0.15f, -0.56f, 1.0f},
        {"last of 47 roots", float(0.3 + 46 * 0.7 / 47), 0.776f, 0.0745f},
        {"done", 1.0f, 0.8f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(loadingBarRight(c.progress), c.right, 1e-3f);
        EXPECT_NEAR(loadingBarBrightness(c.progress), c.brightness, 1e-3f);
    }
}

constexpr int32_t WIDTH = 100;
constexpr int32_t HEIGHT = 40;

class GlLoadingScreenGLTest : public test::HeadlessGL<WIDTH, HEIGHT> {};

struct LoadingFrame {
    float progress;
    std::vector<uint8_t> rgba;
};

// Draws through the real screen and keeps what each frame showed; a frame
// the screen passed over shows the magenta the window was cleared to. Every
// frame is drawn unless a pacing is given.
class RecordingScreen final : public LoadingScreen {
public:
    explicit RecordingScreen(AppWindow& window, LoadingFramePacing pacing = {LoadingFramePacing::Clock::duration(0)})
        : screen_(window, std::move(pacing)), window_(window) {}
    void drawLoadingFrame(const ProjectReader& reader) override {
        window_.context().gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        screen_.drawLoadingFrame(reader);
        frames.push_back({reader.progress(), window_.readFrame()});
    }
    std::vector<LoadingFrame> frames;

private:
    GlLoadingScreen screen_;
    AppWindow& window_;
};

// Lit pixels along the bar's middle row, and the brightest red among them.
struct BarRow {
    int32_t lit = 0;
    int32_t brightness = 0;
};

BarRow measureBar(const std::vector<uint8_t>& rgba) {
    BarRow row;
    const uint8_t* pixels = rgba.data() + size_t(HEIGHT / 2) * WIDTH * 4;
    for (int32_t x = 0; x < WIDTH; ++x) {
        if (pixels[x * 4] > 0) {
            ++row.lit;
            row.brightness = std::max<int32_t>(row.brightness, pixels[x * 4]);
        }
    }
    return row;
}

// A stream of 47 roots to precalculate, so the last ones dim the bar.
constexpr int32_t ROOTS = 47;
std::vector<uint8_t> manyRootsStream() {
    StreamBytes stream;
    stream.int32(0).int32(ROOTS);
    for (int32_t i = 0; i < ROOTS; ++i) stream.int32(test::FLOAT).constFloat(1).int32(0);
    stream.int32(0).int32(0).int32(0);
    return test::withLength(stream, 0);
}

TEST_F(GlLoadingScreenGLTest, TheBarFillsAndFadesAsTheStreamLoads) {
    std::vector<uint8_t> bytes = manyRootsStream();

    // The project's targets hold pooled textures, so it goes first.
    RenderContext render(window().context(), {WIDTH, HEIGHT});
    Project project;
    RecordingScreen screen(window());
    Settings settings;
    ProjectReader reader(bytes, settings, project, &screen);
    ASSERT_TRUE(reader.run());

    ASSERT_GT(screen.frames.size(), size_t(ROOTS));
    EXPECT_EQ(screen.frames.front().progress, 0.0f);
    EXPECT_EQ(screen.frames.back().progress, 1.0f);
    bool sawDimmed = false;
    for (size_t i = 0; i < screen.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const LoadingFrame& frame = screen.frames[i];
        BarRow bar = measureBar(frame.rgba);
        // The bar starts a tenth of the width in and is 80 % of it when full.
        float expectedLit = frame.progress * 0.8f * WIDTH;
        float brightness = loadingBarBrightness(frame.progress) * 255;
        if (brightness < 0.5f) {
            EXPECT_EQ(bar.lit, 0);
            continue;
        }
        EXPECT_NEAR(bar.lit, expectedLit, 1.0f);
        if (bar.lit > 0) {
            EXPECT_NEAR(bar.brightness, brightness, 1.5f);
        }
        if (brightness < 254) sawDimmed = true;
        // Only the bar is drawn: the first column stays black.
        EXPECT_EQ(frame.rgba[size_t(HEIGHT / 2) * WIDTH * 4], 0);
    }
    EXPECT_TRUE(sawDimmed);
}

// A clock that moves 10 ms at every reading against a pace of 33 ms: every
// fourth frame is drawn, and the finished one whenever it comes.
TEST_F(GlLoadingScreenGLTest, FramesComeNoFasterThanThePaceButTheFinishedOneAlways) {
    std::vector<uint8_t> bytes = manyRootsStream();
    RenderContext render(window().context(), {WIDTH, HEIGHT});
    Project project;
    LoadingFramePacing::Clock::time_point now{};
    RecordingScreen screen(window(), {std::chrono::milliseconds(33), [&] {
                                          now += std::chrono::milliseconds(10);
                                          return now;
                                      }});
    Settings settings;
    ProjectReader reader(bytes, settings, project, &screen);
    ASSERT_TRUE(reader.run());

    ASSERT_GT(screen.frames.size(), size_t(ROOTS));
    for (size_t i = 0; i < screen.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const bool drawn = screen.frames[i].rgba[size_t(HEIGHT / 2) * WIDTH * 4] == 0;
        const bool last = i + 1 == screen.frames.size();
        EXPECT_EQ(drawn, i % 4 == 0 || last);
    }
    EXPECT_EQ(screen.frames.back().progress, 1.0f);
}

// A loader graph whose only animation follows the progress: a layer of an
// orange canvas whose width is the progress times the screen's width.
std::vector<uint8_t> growingLayerStream() {
    constexpr int32_t LAYER2D = 103, BITMAP_TO_RENDER = 84, CANVAS = 19;
    constexpr uint8_t KEEP = 3, ANIMATED = 1;
    StreamBytes s;
    s.int32(ProjectReader::LOADER_MAGIC).int32(1);
    s.int32(LAYER2D).byte(KEEP).byte(KEEP);
    s.byte(ANIMATED).curve(0, 0, 0, {{0, 0}, {1, 1}}).curve(0, 0, 0, {{0, 1}});
    s.byte(KEEP).byte(KEEP).constInt(GL_ONE).constInt(GL_ZERO).constInt(1).byte(KEEP);
    s.int32(1).int32(BITMAP_TO_RENDER).byte(KEEP).byte(KEEP).byte(KEEP);
    s.int32(1).int32(CANVAS).int32(4).int32(4).byte(0).u32(0xFF0080FF).int32(0);
    s.int32(0);
    size_t lengthAt = s.bytes.size();
    s.int32(0).int32(0).int32(0).int32(0).int32(0);
    return test::withLength(s, lengthAt);
}

TEST_F(GlLoadingScreenGLTest, ALoaderGraphRunsOnTheProgress) {
    std::vector<uint8_t> bytes = growingLayerStream();
    // The project's targets hold pooled textures, so it goes first.
    RenderContext render(window().context(), {WIDTH, HEIGHT});
    Project project;
    RecordingScreen screen(window());
    Settings settings;
    ProjectReader reader(bytes, settings, project, &screen);
    ASSERT_NE(reader.loaderRoot(), nullptr);
    Expected<void, Error> run = reader.run();
    ASSERT_TRUE(run) << describe(run.error());

    ASSERT_GE(screen.frames.size(), size_t(3));
    for (size_t i = 0; i < screen.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const LoadingFrame& frame = screen.frames[i];
        const uint8_t* row = frame.rgba.data() + size_t(HEIGHT / 2) * WIDTH * 4;
        int32_t orange = 0;
        for (int32_t x = 0; x < WIDTH; ++x) orange += row[x * 4] == 0xFF && row[x * 4 + 1] == 0x80;
        // Centred, so an odd gap adds a pixel.
        EXPECT_NEAR(orange, int32_t(WIDTH * frame.progress), 1);
    }
    EXPECT_EQ(screen.frames.back().progress, 1.0f);
}

}  // namespace
}  // namespace tarnwick
