#include "base/FileBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace tarnwick {
namespace {

TEST(FileBytes, ReadsWholeFilesAndSaysWhyOthersCannotBeRead) {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "tarnwick-file-bytes-test";
    std::filesystem::create_directories(directory);
    std::filesystem::path file = directory / "data.bin";
    std::ofstream(file, std::ios::binary) << std::string("a\0b\xff", 4);

    auto read = readFileBytes(file);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, (std::vector<uint8_t>{'a', 0, 'b', 0xff}));

    struct Case {
        const char* name;
        std::filesystem::path path;
        int systemError;
    };
    const Case cases[] = {
        {"missing", directory / "missing.bin", ENOENT},
        {"a directory", directory, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto failed = readFileBytes(c.path);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().systemError, c.systemError);
        EXPECT_FALSE(failed.error().message.empty());
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarnwick
