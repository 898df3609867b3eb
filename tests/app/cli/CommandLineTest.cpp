/*
 * Runs the command-line entry point in process through runTarnwick for each command, checking exit
 * codes, output prefixes and exact messages. Usage mistakes exit with 2, help exits with 0 on
 * standard output, and failures to read or write files exit with 1 naming the file. Tests that
 * write files work in their own folder under the system temp directory and remove it at the end.
 * Several tests compile docs/example.tws first and then feed the resulting stream back to other
 * commands.
 */
#include "app/CommandRun.h"

#include "core/Project.h"
#include "platform/audio/OggEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace tarnwick {
namespace {

using test::CommandRun;

using test::runTarnwick;

TEST(CommandLine, UsageErrorsExitWith2) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Each case must fail on its arguments alone, so no case depends on a file existing.
    const Case cases[] = {
        {"unknown command", {"fly"}},
        {"compile without output", {"compile", "show.tws"}},
        {"compile with a stray argument", {"compile", "a", "-o", "b", "c"}},
        {"compile with two outputs", {"compile", "a", "-o", "b", "-o", "c"}},
        {"dump with a wrong flag", {"dump", "a", "-x", "b"}},
        {"dump with a flag given twice", {"dump", "a", "--models", "b", "--models", "c"}},
        {"dump with a flag lacking its value", {"dump", "a", "-o", "b", "--models"}},
        {"play with an unknown option", {"play", "--loud"}},
        {"render without a time", {"render", "--out", "x.png"}},
        {"render with a bad setting", {"render", "--out", "x.png", "--time", "1", "--sampling", "8"}},
        {"info without a show", {"info"}},
        {"types with two names", {"types", "Canvas", "Rect"}},
    };
    for (const Case& c : cases) {
        // Names the failing case, since all cases run in one test.
        SCOPED_TRACE(c.name);
        CommandRun r = runTarnwick(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

TEST(CommandLine, TheProgramAndEveryCommandHaveHelp) {
    const std::vector<std::string> lines[] = {
        {"help"},
        {"--help"},
        {"play", "--help"},
        {"render", "--help"},
        {"export", "--help"},
        {"compile", "--help"},
        {"dump", "--help"},
        {"info", "--help"},
        {"types", "--help"},
        {"render", "-h"},
    };
    for (const auto& args : lines) {
        SCOPED_TRACE(args.back());
        CommandRun r = runTarnwick(args);
        EXPECT_EQ(r.code, 0);
        // rfind from position 0 can match only at the start, so this is a prefix check.
        EXPECT_EQ(r.out.rfind("usage:", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, CompileAndDumpTheExampleShow) {
    auto directory = std::filesystem::temp_directory_path() / "tarnwick-command-line-test";
    std::filesystem::create_directories(directory);
    auto stream = directory / "example.bin";
    // Relative to the working directory, which must lie two levels below the folder holding docs.
    std::string source = std::filesystem::absolute("../../docs/example.tws").string();

    CommandRun compiled = runTarnwick({"compile", source, "-o", stream.string()});
    ASSERT_EQ(compiled.code, 0) << compiled.err;
    EXPECT_GT(std::filesystem::file_size(stream), 0u);
    // The output may come first.
    auto again = directory / "again.bin";
    ASSERT_EQ(runTarnwick({"compile", "-o", again.string(), source}).code, 0);
    // Only the sizes are compared, as evidence that both argument orders compiled the same show.
    EXPECT_EQ(std::filesystem::file_size(again), std::filesystem::file_size(stream));

    CommandRun dumped = runTarnwick({"dump", stream.string()});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    // Only checks that "Text" appears somewhere in the dump.
    EXPECT_NE(dumped.out.find("Text"), std::string::npos);
    std::filesystem::remove_all(directory);
}

TEST(CommandLine, DumpTakesASourceToo) {
    std::string source = std::filesystem::absolute("../../docs/example.tws").string();
    CommandRun dumped = runTarnwick({"dump", source});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("Text"), std::string::npos);
}

// The same facts whether the show comes as its source or compiled.
TEST(CommandLine, InfoTellsWhatTheExampleShowHolds) {
    // Each test uses its own temp folder name, so the tests do not touch each other's files.
    auto directory = std::filesystem::temp_directory_path() / "tarnwick-info-test";
    std::filesystem::create_directories(directory);
    auto stream = directory / "example.bin";
    std::string source = std::filesystem::absolute("../../docs/example.tws").string();
    ASSERT_EQ(runTarnwick({"compile", source, "-o", stream.string()}).code, 0);

    // Runs the same checks once on the source and once on the compiled stream.
    for (const std::string& show : {source, stream.string()}) {
        SCOPED_TRACE(show);
        CommandRun r = runTarnwick({"info", show});
        ASSERT_EQ(r.code, 0) << r.err;
        // Only the label after the path differs between the two forms.
        EXPECT_NE(r.out.find(show == source ? " (source)\n" : " (stream)\n"), std::string::npos) << r.out;
        // The counts must add up: 11 + 1 + 4 + 1 + 14 + 5 = 36 operators. The 12 s length matches
        // the clip checked below that runs from 10 s to 12 s.
        EXPECT_NE(r.out.find("\nlength: 12 s (the end of the last clip)\n"
                             "main section: 36 operators (11 float node, 1 float adapter, 4 bitmap, 1 mesh, 14 scene, 5 render)\n"
                             "  images: 1\n"
                             "    ExternalBitmap"),
                  std::string::npos)
            << r.out;
        // The loader's 3 operators are 1 bitmap and 2 render.
        EXPECT_NE(r.out.find("loader section: 3 operators (1 bitmap, 2 render)\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("tracks: 4\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" from 10 s to 12 s, offset 1 s, scale 0.5\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("settings receivers: 5\n"), std::string::npos) << r.out;
    }
    std::filesystem::remove_all(directory);
}

TEST(CommandLine, TypesPrintsOneClassOrSuggestsTheNearest) {
    CommandRun canvas = runTarnwick({"types", "Canvas"});
    EXPECT_EQ(canvas.code, 0);
    // A single class's reference must start with its heading.
    EXPECT_EQ(canvas.out.rfind("### Canvas\n", 0), 0u) << canvas.out;

    CommandRun misspelt = runTarnwick({"types", "Canvs"});
    EXPECT_EQ(misspelt.code, 1);
    // A near-miss name exits with 1 and suggests the closest class.
    EXPECT_NE(misspelt.err.find("(did you mean Canvas?)"), std::string::npos) << misspelt.err;

    CommandRun all = runTarnwick({"types"});
    EXPECT_EQ(all.code, 0);
    // With no name given, the whole reference is printed.
    EXPECT_EQ(all.out.rfind("# Operator reference\n", 0), 0u);
}

TEST(CommandLine, WarningsKeepTheExitCodeUnlessWerror) {
    auto directory = std::filesystem::temp_directory_path() / "tarnwick-warnings-test";
    std::filesystem::create_directories(directory);
    auto source = directory / "show.tws";
    std::ofstream(source) << "Layer2D {\n  Cube {}\n}\n";
    auto stream = directory / "show.bin";

    CommandRun warned = runTarnwick({"compile", source.string(), "-o", stream.string()});
    // A warning alone leaves the exit code at 0 and still writes the stream.
    EXPECT_EQ(warned.code, 0);
    EXPECT_EQ(warned.err.rfind(source.string() + ":2:3: warning: Layer2D reads a render as input 1", 0), 0u)
        << warned.err;
    EXPECT_TRUE(std::filesystem::exists(stream));

    // Removing the stream first lets the check below prove that the strict run wrote nothing.
    std::filesystem::remove(stream);
    // --werror is accepted before the source; the warning is still printed, then the run fails
    // naming the flag.
    CommandRun strict = runTarnwick({"compile", "--werror", source.string(), "-o", stream.string()});
    EXPECT_EQ(strict.code, 1);
    EXPECT_NE(strict.err.find(":2:3: warning:"), std::string::npos) << strict.err;
    EXPECT_NE(strict.err.find("--werror"), std::string::npos) << strict.err;
    EXPECT_FALSE(std::filesystem::exists(stream));
    std::filesystem::remove_all(directory);
}

// Given the music, compile names the clips that would never show with it; a
// music file that cannot be read is an error, not a silent skip.
TEST(CommandLine, CompileWithMusicWarnsOfClipsAfterItsEnd) {
    // The show has two clips; only the second one, from 2 s to 3 s, starts after one second of
    // music.
    auto directory = std::filesystem::temp_directory_path() / "tarnwick-music-end-test";
    std::filesystem::create_directories(directory);
    auto source = directory / "show.tws";
    std::ofstream(source) << "Sinus s {}\ntimeline { track { clip s from 0 to 1 clip s from 2 to 3 } }\n";
    auto music = directory / "one-second.ogg";
    // 44100 × 2 zero samples: one second for two channels at 44100 Hz.
    std::vector<int16_t> silence(44100 * 2, 0);
    ASSERT_TRUE(writeOggVorbisFile(music.string(), silence, {44100, 2}));
    auto stream = directory / "show.bin";

    // Uses the --music=path form; the missing-file case below passes the value as a separate
    // argument.
    CommandRun warned = runTarnwick({"compile", source.string(), "-o", stream.string(), "--music=" + music.string()});
    EXPECT_EQ(warned.code, 0) << warned.err;
    EXPECT_EQ(warned.err.rfind(source.string() + ":2:39: warning: the clip of s on track 1 starts at 2 s", 0), 0u)
        << warned.err;
    // Without music no end is known, so the same show compiles without any warning.
    EXPECT_TRUE(runTarnwick({"compile", source.string(), "-o", stream.string()}).err.empty());

    CommandRun missing = runTarnwick({"compile", source.string(), "-o", stream.string(), "--music",
                                      (directory / "none.ogg").string()});
    // An unreadable music file fails the compile instead of being ignored.
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("none.ogg"), std::string::npos) << missing.err;
    std::filesystem::remove_all(directory);
}

TEST(CommandLine, VersionNamesTheProgram) {
    CommandRun r = runTarnwick({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("tarnwick ", 0), 0u);
    // The version line must start with the program's name and end with a newline.
    EXPECT_EQ(r.out.back(), '\n');
}

TEST(CommandLine, MissingFilesAreNamedAndExitWith1) {
    CommandRun r = runTarnwick({"dump", "/no/such/stream.bin"});
    EXPECT_EQ(r.code, 1);
    // The message is the path, then what failed, then the system's error text.
    EXPECT_NE(r.err.find("/no/such/stream.bin: cannot open the file: No such file or directory"), std::string::npos)
        << r.err;

    std::string source = std::filesystem::absolute("../../docs/example.tws").string();
    // The output's folder does not exist, so writing fails and the message names the output path.
    CommandRun unwritable = runTarnwick({"compile", source, "-o", "/no/such/dir/show.bin"});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("/no/such/dir/show.bin: cannot write the file: No such file or directory"),
              std::string::npos)
        << unwritable.err;
}

}  // namespace
}  // namespace tarnwick
