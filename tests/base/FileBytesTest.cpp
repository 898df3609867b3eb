#include "base/FileBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include <sys/stat.h>

namespace tarnwick {
namespace {

TEST(FileBytes, ReadsWholeFilesAndSaysWhyOthersCannotBeRead) {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "tarnwick-file-bytes-test";
    std::filesystem::create_directories(directory);
    std::filesystem::path file = directory / "data.bin";
    std::ofstream(file, std::ios::binary) << std::string("a\0b\xff", 4);
    std::filesystem::path fifo = directory / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: the size is real, the disk blocks are not.
    std::filesystem::path huge = directory / "huge.bin";
    std::ofstream(huge, std::ios::binary).put('x');
    std::filesystem::resize_file(huge, uint64_t(2) << 30);

    auto read = readFileBytes(file);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, (std::vector<uint8_t>{'a', 0, 'b', 0xff}));

    struct Case {
        const char* name;
        std::filesystem::path path;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"missing", directory / "missing.bin", ErrorKind::FileMissing},
        {"a directory", directory, ErrorKind::NotAFile},
        // Opening one for reading would wait for a writer for ever.
        {"a FIFO", fifo, ErrorKind::NotAFile},
        {"2 GiB", huge, ErrorKind::FileTooLarge},
        // Its size reads 0, yet it has content: a file that grew while read.
        {"growing", "/proc/self/status", ErrorKind::FileChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto failed = readFileBytes(c.path);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind, c.kind) << describe(failed.error());
        EXPECT_EQ(failed.error().place.file, c.path.string());
        EXPECT_FALSE(failed.error().message.empty());
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarnwick
