/*
 * Tests how a show file is recognised and read. detectShowFormat sorts raw bytes into source text
 * or a compiled stream. readShowFile either compiles a source relative to its directory or passes
 * a stream through, and it fills a list of the files it opened. The fixture gives each run a
 * temporary directory keyed to the process id and removes it afterwards. Failures must name the
 * file, carry an error kind and, for sources, the line of the fault, and still list every file the
 * read touched.
 */
#include "authoring/ShowFile.h"

#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> bytesOf(std::string_view text) {
    // The span points into the caller's text without copying, so it is valid only while that text
    // lives.
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ShowFile, SourcesAreTextAndStreamsAreNot) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        std::string_view bytes;
        ShowFormat format;
    };
    const Case cases[] = {
        {"source", "Canvas { width = 4 height = 4 }\n", ShowFormat::Source},
        {"source in UTF-8 with CRLF", "# Grüße\r\nLocalTime {}\r\n", ShowFormat::Source},
        {"stream with a loader (mark 465144)", "\xf8\x18\x07\x00\x01\x00\x00\x00"sv, ShowFormat::Stream},
        {"stream of 16 bytes", "\x10\x00\x00\x00\x01\x00\x00\x00\xff\x00\x00\x00\x00\x00\x00\x00"sv,
         ShowFormat::Stream},
        {"source with a zero byte in a comment", "Canvas { width = 4 height = 4 }  # a\0b\n"sv, ShowFormat::Source},
        {"stream longer than 16 MB", "\x01\x02\x03\x04\x01\x00\x00\x00"sv, ShowFormat::Stream},
        // Taken for sources so that the compiler says what they are.
        {"UTF-16 with a byte-order mark", "\xff\xfeS\0i\0n\0"sv, ShowFormat::Source},
        {"UTF-16 without a byte-order mark", "S\0i\0n\0u\0"sv, ShowFormat::Source},
        // Neither: read as a stream, whose reader then says what is wrong.
        {"PNG", "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR"sv, ShowFormat::Stream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectShowFormat(bytesOf(c.bytes)), c.format);
    }
}

class ShowFileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from sharing a
        // directory.
        directory = fs::temp_directory_path() / ("tarnwick-show-file-" + std::to_string(getpid()));
        fs::create_directories(directory / "pictures");
    }
    void TearDown() override { fs::remove_all(directory); }

    fs::path write(const std::string& name, std::string_view bytes) {
        fs::path path = directory / name;
        // Binary mode writes the bytes unchanged, which the stream and PNG files need.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path directory;
};

TEST_F(ShowFileReadTest, ASourceCompilesAndListsTheFilesItNames) {
    std::vector<uint8_t> png = test::fixturePng("rgb.png");
    ASSERT_FALSE(png.empty());
    fs::path image = write("pictures/a.png", {reinterpret_cast<const char*>(png.data()), png.size()});
    // Named twice, listed once.
    const std::string text = "ExternalBitmap { image = png(\"pictures/a.png\") }\n"
                             "ExternalBitmap { image = png(\"pictures/a.png\") }\n";
    fs::path source = write("show.tws", text);
    std::vector<fs::path> files;
    // The stream read from the source is checked against compileShowSource on the same text, with
    // the fixture directory as base.
    auto read = readShowFile(source, &files);
    ASSERT_TRUE(read) << describe(read.error());
    EXPECT_EQ(read->format, ShowFormat::Source);
    auto compiled = compileShowSource(text, source.string(), directory);
    ASSERT_TRUE(compiled) << describe(compiled.error());
    EXPECT_EQ(read->stream, *compiled);
    // The source comes first, then the image, which appears once though the source names it twice.
    EXPECT_EQ(files, (std::vector<fs::path>{source, image}));

    // A stream goes through untouched.
    fs::path stream = write("show.bin", {reinterpret_cast<const char*>(read->stream.data()), read->stream.size()});
    // The files vector is reused; after the second read it holds only the stream path, so nothing
    // from the first read remains.
    auto again = readShowFile(stream, &files);
    ASSERT_TRUE(again) << describe(again.error());
    EXPECT_EQ(again->format, ShowFormat::Stream);
    EXPECT_EQ(again->stream, read->stream);
    EXPECT_EQ(files, std::vector<fs::path>{stream});
}

TEST_F(ShowFileReadTest, FailuresNameTheFileAndWhatWasRead) {
    fs::path source = write("show.tws", "LocalTime {}\nExternalBitmap { image = png(\"gone.png\") }\n");
    fs::path empty = write("empty.tws", "");
    struct Case {
        const char* name;
        fs::path path;
        std::string message;
        std::vector<fs::path> files;
        ErrorKind kind;
        // Where in the source, for a source that did not compile.
        int32_t line;
    };
    const Case cases[] = {
        {"missing image",
         source,
         source.string() + ":2:30: the image file " + (directory / "gone.png").string(),
         {source, directory / "gone.png"},
         ErrorKind::FileMissing,
         2},
        {"empty file",
         empty,
         empty.string() + ": the file is empty; expected a compiled show stream or a show source",
         {empty},
         ErrorKind::BadValue,
         0},
        {"missing file",
         directory / "none.tws",
         (directory / "none.tws").string() + ": cannot open",
         {directory / "none.tws"},
         ErrorKind::FileMissing,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fs::path> files;
        auto read = readShowFile(c.path, &files);
        ASSERT_FALSE(read);
        const std::string described = describe(read.error());
        // rfind from position 0 checks that the described error starts with the expected text;
        // anything after it is not compared.
        EXPECT_EQ(described.rfind(c.message, 0), 0u) << described;
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(read.error().kind, c.kind) << described;
        EXPECT_EQ(read.error().place.file, c.path.string());
        EXPECT_EQ(read.error().place.line, c.line);
    }
}

}  // namespace
}  // namespace tarnwick
