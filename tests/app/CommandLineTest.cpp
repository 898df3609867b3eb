#include "app/CommandLine.h"

#include "core/Project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tarnwick {
namespace {

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

CommandRun run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runCommand(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(CommandLine, UsageErrorsExitWith2) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"unknown command", {"fly"}},
        {"compile without output", {"compile", "show.tws"}},
        {"compile with a stray argument", {"compile", "a", "-o", "b", "c"}},
        {"dump with a wrong flag", {"dump", "a", "-x", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    EXPECT_EQ(run({"help"}).code, 0);
}

TEST(CommandLine, CompileAndDumpTheExampleShow) {
    auto directory = std::filesystem::temp_directory_path() / "tarnwick-command-line-test";
    std::filesystem::create_directories(directory);
    auto stream = directory / "example.bin";
    std::string source = std::filesystem::absolute("../../docs/example.tws").string();

    CommandRun compiled = run({"compile", source, "-o", stream.string()});
    ASSERT_EQ(compiled.code, 0) << compiled.err;
    EXPECT_GT(std::filesystem::file_size(stream), 0u);

    CommandRun dumped = run({"dump", stream.string()});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("Text"), std::string::npos);
    Project::instance().tracks.clear();
    std::filesystem::remove_all(directory);
}

TEST(CommandLine, MissingFilesAreNamedAndExitWith1) {
    CommandRun r = run({"dump", "/no/such/stream.bin"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("/no/such/stream.bin"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
