// A show whose render textures outgrow the pool's budget, through the whole
// frame path of `render`: the effect that gets no texture draws nothing, the
// rest of the frame is drawn, and the refusal is said once.
#include "app/CommandRun.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// A 6000 x 6000 target with depth and the blur's output fit the budget, the
// blur's second texture of that size does not. An orange layer at half size
// follows the blur's layer.
constexpr const char* BIG_BLUR_SHOW = R"(
RenderTarget screen { toTexture = 0 }
Layer2D glow {
    blendSrc = 1
    blendDst = 0
    fillWidth = 1
    fxPS2Blur { RenderTarget big { width = 6000 height = 6000 } }
}
Layer2D orange {
    blendSrc = 1
    blendDst = 0
    fillWidth = 1
    scale = (0.5, 0.5)
    BitmapToRender { Canvas { width = 4 height = 4 color = #ff8000ff } }
}
timeline {
    track { clip big from 0 to 10 }
    track { clip screen from 0 to 10 }
    track { clip glow from 0 to 10 }
    track { clip orange from 0 to 10 }
}
)";

TEST(RefusedTextureShowGLTest, ABlurWithoutRoomForItsSecondTextureLeavesTheFrameToTheOtherClips) {
    const fs::path directory = fs::temp_directory_path() / ("tarnwick-refused-" + std::to_string(getpid()));
    fs::create_directories(directory);
    const fs::path source = directory / "show.tws";
    std::ofstream(source) << BIG_BLUR_SHOW;
    const std::string png = (directory / "frame.png").string();

    testing::internal::CaptureStderr();
    test::CommandRun rendered = test::runTarnwick(
        {"render", "--width", "64", "--height", "48", "--project", source.string(), "--out", png, "--time", "5"});
    const std::string said = testing::internal::GetCapturedStderr();
    if (rendered.err.find("cannot draw off-screen") != std::string::npos) {
        fs::remove_all(directory);
        TARNWICK_SKIP_WITHOUT_GL(rendered.err);
    }
    ASSERT_EQ(rendered.code, 0) << rendered.err << said;
    Expected<test::PngFile, Error> read = test::readPngFile(png);
    fs::remove_all(directory);
    ASSERT_TRUE(read) << read.error().message;
    auto at = [&](int32_t x, int32_t y) { return &read->rgba[(size_t(y) * 64 + size_t(x)) * 4]; };
    const uint8_t orange[4] = {255, 128, 0, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(at(32, 24), orange, 4), 0) << "the clip after the blur is drawn";
    EXPECT_EQ(std::memcmp(at(2, 2), black, 4), 0) << "the blur draws nothing";

    const size_t first = said.find("fxPS2Blur gets no 6000 x 6000 render texture");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("fxPS2Blur", first + 1), std::string::npos) << "said once: " << said;
}

}  // namespace
}  // namespace tarnwick
