// Tests of writing PNG files: the pixels come back as written, and a path
// that cannot be written gives an error naming it.
#include "platform/images/PngWriter.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

TEST(PngWriter, PixelsDecodeAsWritten) {
    // 3 x 2, every byte different, with transparent and half-transparent
    // pixels, top row first.
    std::vector<uint8_t> rgba;
    for (uint8_t i = 0; i < 24; ++i) rgba.push_back(uint8_t(i * 11));
    rgba[3] = 0;
    rgba[7] = 128;
    std::string path = ::testing::TempDir() + "PngWriterTest.png";

    ASSERT_EQ(writePng(path, 3, 2, rgba), std::nullopt);

    test::PngFile decoded = test::readPngFile(path);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.rgba, rgba);
}

TEST(PngWriter, ReportsThePathThatCannotBeWritten) {
    namespace fs = std::filesystem;
    const std::string directory = ::testing::TempDir() + "PngWriterTest.directory";
    fs::create_directories(directory);
    struct Case {
        const char* name;
        std::string path;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"missing directory", ::testing::TempDir() + "no/such/directory/frame.png", 1, 1},
        {"a directory", directory, 1, 1},
        {"no pixels", ::testing::TempDir() + "PngWriterTest.empty.png", 0, 0},
    };
    const std::vector<uint8_t> pixel = {1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> error =
            writePng(c.path, c.width, c.height, std::span(pixel).first(size_t(c.width * c.height * 4)));
        ASSERT_NE(error, std::nullopt);
        EXPECT_EQ(error->rfind(c.path + ": ", 0), 0u) << *error;
    }
    EXPECT_TRUE(fs::is_directory(directory));
    EXPECT_FALSE(fs::exists(::testing::TempDir() + "PngWriterTest.empty.png"));
}

}  // namespace
}  // namespace tarnwick
