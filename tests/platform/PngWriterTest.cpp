// Tests of writing PNG files: the pixels come back as written, and a path
// that cannot be written gives an error of its kind.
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
    // i × 11 for i below 24 reaches at most 253, so no value wraps and every byte differs.
    for (uint8_t i = 0; i < 24; ++i) rgba.push_back(uint8_t(i * 11));
    // Bytes 3 and 7 are the alpha of the first two pixels, fully transparent and half transparent,
    // and both must survive the round trip.
    rgba[3] = 0;
    rgba[7] = 128;
    std::string path = ::testing::TempDir() + "PngWriterTest.png";

    Expected<void, Error> written = writePng(path, 3, 2, rgba);
    ASSERT_TRUE(written) << written.error().message;

    // test::readPngFile reads the file back without going through writePng.
    Expected<test::PngFile, Error> read = test::readPngFile(path);
    ASSERT_TRUE(read) << read.error().message;
    const test::PngFile& decoded = *read;
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.rgba, rgba);
}

TEST(PngWriter, ReportsWhyThePathCannotBeWritten) {
    namespace fs = std::filesystem;
    const std::string directory = ::testing::TempDir() + "PngWriterTest.directory";
    fs::create_directories(directory);
    struct Case {
        const char* name;
        std::string path;
        int32_t width;
        int32_t height;
        ErrorKind kind;
    };
    // A missing parent directory and a path that is itself a directory are both FileUnwritable; a
    // 0 × 0 image is BadImage.
    const Case cases[] = {
        {"missing directory", ::testing::TempDir() + "no/such/directory/frame.png", 1, 1, ErrorKind::FileUnwritable},
        {"a directory", directory, 1, 1, ErrorKind::FileUnwritable},
        {"no pixels", ::testing::TempDir() + "PngWriterTest.empty.png", 0, 0, ErrorKind::BadImage},
    };
    const std::vector<uint8_t> pixel = {1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expected<void, Error> written =
            writePng(c.path, c.width, c.height, std::span(pixel).first(size_t(c.width * c.height * 4)));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind, c.kind) << describe(written.error());
        EXPECT_EQ(written.error().place.file, c.path);
    }
    // The failed write leaves the directory in place, and the empty image creates no file.
    EXPECT_TRUE(fs::is_directory(directory));
    EXPECT_FALSE(fs::exists(::testing::TempDir() + "PngWriterTest.empty.png"));
}

}  // namespace
}  // namespace tarnwick
