#include "base/FileBytes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarnwick {
namespace {

TEST(FileBytes, ReadsWholeFilesAndSaysWhyOthersCannotBeRead) {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "tarnwick-file-bytes-test";
    std::filesystem::create_directories(directory);
    std::filesystem::path file = directory / "data.bin";
    std::ofstream(file, std::ios::binary) << std::string("a\0b\xff", 4);

    FileBytes read = readFileBytes(file);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.bytes, (std::vector<uint8_t>{'a', 0, 'b', 0xff}));

    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", directory / "missing.bin", "No such file or directory"},
        {"a directory", directory, "directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileBytes failed = readFileBytes(c.path);
        EXPECT_TRUE(failed.bytes.empty());
        EXPECT_NE(failed.error.find(c.reason), std::string::npos) << failed.error;
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarnwick
