/*
 * Drives the command-line entry point in process through runTarnwick and checks exit codes and
 * output. Bad usage must exit with 2 and print a usage line to standard error. Help must print
 * usage to standard output and exit with 0. Compiling the example show and dumping it, from either
 * the stream or the source, must succeed, and a missing file must exit with 1 and name its path.
 */
#include "app/CommandRun.h"

#include "core/Project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace tarnwick {
namespace {

using test::CommandRun;

using test::runTarnwick;

// Each case is malformed only in its arguments, so none needs any file to exist.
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
        {"dump with a flag given twice", {"dump", "a", "--models", "b", "--models", "c"}},
        {"dump with a flag lacking its value", {"dump", "a", "-o", "b", "--models"}},
        {"play with an unknown option", {"play", "--loud"}},
        {"render without a time", {"render", "--out", "x.png"}},
        {"render with a bad setting", {"render", "--out", "x.png", "--time", "1", "--sampling", "8"}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        CommandRun r = runTarnwick(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

TEST(CommandLine, TheProgramAndEveryCommandHaveHelp) {
    const std::vector<std::string> lines[] = {
        {"help"}, {"--help"}, {"play", "--help"}, {"render", "--help"}, {"compile", "--help"}, {"dump", "--help"},
    };
    for (const auto& args : lines) {
        SCOPED_TRACE(args.back());
        CommandRun r = runTarnwick(args);
        EXPECT_EQ(r.code, 0);
        // rfind with a start position of 0 matches only at offset 0, so this checks that the
        // output begins with "usage:".
        EXPECT_EQ(r.out.rfind("usage:", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, CompileAndDumpTheExampleShow) {
    // Files are written under the system temp folder and removed at the end.
    auto directory = std::filesystem::temp_directory_path() / "tarnwick-command-line-test";
    std::filesystem::create_directories(directory);
    auto stream = directory / "example.bin";
    // Resolved against the working directory, so the test must run from two levels below the
    // folder holding docs.
    std::string source = std::filesystem::absolute("../../docs/example.tws").string();

    CommandRun compiled = runTarnwick({"compile", source, "-o", stream.string()});
    ASSERT_EQ(compiled.code, 0) << compiled.err;
    EXPECT_GT(std::filesystem::file_size(stream), 0u);

    CommandRun dumped = runTarnwick({"dump", stream.string()});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    // Only checks that "Text" appears somewhere in the dump output.
    EXPECT_NE(dumped.out.find("Text"), std::string::npos);
    std::filesystem::remove_all(directory);
}

TEST(CommandLine, DumpTakesASourceToo) {
    std::string source = std::filesystem::absolute("../../docs/example.tws").string();
    CommandRun dumped = runTarnwick({"dump", source});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("Text"), std::string::npos);
}

TEST(CommandLine, MissingFilesAreNamedAndExitWith1) {
    // A nonexistent absolute path must give exit code 1, and the error text must contain that
    // path.
    CommandRun r = runTarnwick({"dump", "/no/such/stream.bin"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("/no/such/stream.bin"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
