// The program's command line as a user meets it: the built program run in a
// folder of its own, its exit code and what it prints.
#include "app/EmbeddedShow.h"
#include "app/OrangeShow.h"
#include "app/ProgramResult.h"
#include "app/cli/CommandTables.h"
#include "base/FileBytes.h"
#include "platform/audio/Music.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test::ProgramResult;
using test::runProgram;

// Every test gets a fresh folder named after the process id, holding show.tws with the orange
// show. The folder is cleared first, in case an earlier run left it behind, and it is removed
// after the test.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tarnwick-program-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "show.tws") << test::ORANGE_SHOW;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Arguments such as "show.tws" are relative, so they resolve inside folder. With stdoutPath
    // set to "/dev/full", every write to standard output fails.
    ProgramResult run(const std::vector<std::string>& args, const std::string& stdoutPath = {}) {
        return runProgram(args, folder, stdoutPath);
    }

    fs::path folder;
};

// A command line that cannot be understood exits with 2 and that command's
// usage, naming what was wrong.
TEST_F(Program, UsageErrorsShowTheCommandsUsage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* command;
        const char* mentioned;
    };
    // Usage errors exit with 2, print "usage: tarnwick COMMAND " on standard error, name what was
    // wrong and print nothing on standard output. The "mentioned" text is what points at the
    // fault: "%d" for a printf conversion other than a number, and "--time" for a number mark on a
    // single frame.
    const Case cases[] = {
        {"from after to", {"render", "show.tws", "--out", "x.png", "--from", "5", "--to", "2", "--fps", "2"}, "render",
         "--to"},
        {"zero frame rate", {"render", "--out", "x.png", "--from", "0", "--to", "2", "--fps", "0"}, "render", "--fps"},
        {"negative frame rate", {"render", "--out", "x.png", "--from", "0", "--to", "2", "--fps=-25"}, "render",
         "--fps"},
        {"zero width", {"render", "--out", "x.png", "--time", "1", "--width", "0"}, "render", "--width"},
        {"width too large", {"render", "--out", "x.png", "--time", "1", "--width=99999"}, "render", "--width"},
        {"printf conversion in a name", {"render", "--out", "x-%s.png", "--from", "0", "--to", "1", "--fps", "2"},
         "render", "%d"},
        {"number mark for one frame", {"render", "--out", "x-####.png", "--time", "1"}, "render", "--time"},
        {"show given twice", {"render", "show.tws", "--project", "show.tws", "--out", "x.png", "--time", "1"},
         "render", "more than once"},
        {"unknown play option", {"play", "--loud"}, "play", "--loud"},
        {"watch without a file", {"play", "--watch"}, "play", "SHOW"},
        {"export to an unknown format", {"export", "--out", "x.avi"}, "export", "x.avi"},
        {"compile without output", {"compile", "show.tws"}, "compile", "-o"},
        {"value for a flag", {"compile", "show.tws", "-o", "x.bin", "--werror=1"}, "compile", "--werror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(std::string("usage: tarnwick ") + c.command + " "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.mentioned), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Every option of every table shows in its command's help, and the
// program's usage names every command and where to learn more.
TEST_F(Program, HelpsNameEveryCommandAndOption) {
    // The program's usage must list each command at the start of a line, indented by two spaces.
    // Each command's help is then run through the built program and must list every row's name and
    // alias.
    ProgramResult usage = run({"--help"});
    EXPECT_EQ(usage.code, 0);
    EXPECT_NE(usage.out.find("COMMAND --help"), std::string::npos) << usage.out;
    for (const CommandOptions* command : commandTables()) {
        SCOPED_TRACE(command->command);
        EXPECT_NE(usage.out.find(std::string("\n  ") + command->command + " "), std::string::npos);
        ProgramResult help = run({command->command, "--help"});
        EXPECT_EQ(help.code, 0);
        for (const OptionRow* row : tableRows(*command)) {
            EXPECT_NE(help.out.find(std::string("  ") + row->name), std::string::npos) << row->name;
            if (row->alias) EXPECT_NE(help.out.find(row->alias), std::string::npos) << row->alias;
        }
    }
}

// show.bin is compiled first, so there is a stream to refuse later. link.tws is a symbolic link to
// show.tws, and the sub folder lets "sub/../show.tws" resolve to the input.
TEST_F(Program, AuthoringCommandsRefuseWhatWouldLoseTheInput) {
    ASSERT_EQ(run({"compile", "show.tws", "-o", "show.bin"}).code, 0);
    fs::create_symlink("show.tws", folder / "link.tws");
    fs::create_directories(folder / "sub");
    const std::string source = test::fileText(folder / "show.tws");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* mentioned;
    };
    // Every case must exit with 1 and give its reason. Afterwards show.tws must still match the
    // text read before the cases ran, and again.bin must not exist.
    const Case cases[] = {
        {"compile onto itself", {"compile", "show.tws", "-o", "show.tws"}, "is the input"},
        {"compile through a link", {"compile", "show.tws", "-o", "link.tws"}, "is the input"},
        {"compile by another path", {"compile", "show.tws", "--out=sub/../show.tws"}, "is the input"},
        {"dump onto itself", {"dump", "show.tws", "-o", "./show.tws"}, "is the input"},
        {"compile a stream", {"compile", "show.bin", "-o", "again.bin"}, "already a compiled show stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult r = run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.mentioned), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::fileText(folder / "show.tws"), source);
    EXPECT_FALSE(fs::exists(folder / "again.bin"));
}

// Output that never reached standard output is a failure, not a success.
TEST_F(Program, CommandsFailWhenStandardOutputCannotBeWritten) {
    // Each of these command lines writes to standard output. With output sent to /dev/full, each
    // must exit with 1 and say that standard output could not be written.
    const std::vector<std::string> lines[] = {
        {"types"},
        {"types", "Canvas"},
        {"dump", "show.tws"},
        {"info", "show.tws"},
        {"--help"},
    };
    for (const auto& args : lines) {
        // A one-word line prints its word twice in the trace, because front() and back() are the
        // same element.
        SCOPED_TRACE(args.front() + " " + args.back());
        ProgramResult r = run(args, "/dev/full");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
    }
}

// info of a source lists each clip with its start and end time, indented by four spaces. In the
// orange show both clips run from 0 s to 10 s.
TEST_F(Program, InfoOfASourceNamesWhatTheSourceNames) {
    ProgramResult r = run({"info", "show.tws"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("    orange from 0 s to 10 s\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    screen from 0 s to 10 s\n"), std::string::npos) << r.out;
}

// The built-in show plays with its own music from any folder: the program
// carries the rendered track byte for byte.
TEST(EmbeddedShow, CarriesItsMusic) {
    // TARNWICK_MUSIC_FILE is the track on disk. The bytes the program carries must match it
    // exactly in size and content.
    auto file = readFileBytes(TARNWICK_MUSIC_FILE);
    ASSERT_TRUE(file) << describe(file.error());
    std::span<const uint8_t> carried = embeddedMusic();
    ASSERT_EQ(carried.size(), file->size());
    EXPECT_TRUE(std::equal(carried.begin(), carried.end(), file->begin()));
    // Opening the carried bytes with silent output checks that they decode as music. Their length,
    // converted from bytes to seconds by the clock, must be over 60 s.
    auto opened = openMusic(carried, EMBEDDED_MUSIC_NAME, MusicOutput::Silent);
    ASSERT_TRUE(opened) << describe(opened.error());
    EXPECT_GT(opened->clock->bytesToSeconds(opened->clock->lengthBytes()), 60.0);
}

}  // namespace
}  // namespace tarnwick
