/*
 * Drives the command-line entry points, dumpCommand and compileCommand, on real files in a scratch
 * folder per test. It checks round trips, dumped output, OBJ files written for external meshes,
 * and the error kind and place each failure reports. The fixture makes the folder before each test
 * and deletes it afterwards, so every test starts from an empty folder and leaves nothing behind.
 */
#include "AuthoringTestSupport.h"

#include "authoring/Commands.h"
#include "authoring/ObjImport.h"
#include "support/SampleStreams.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarnwick {
namespace {

class CommandTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name in the folder name keep concurrent runs of the suite,
        // and the tests of one run, apart.
        directory =
            std::filesystem::temp_directory_path() / ("tarnwick-authoring-" + std::to_string(::getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    void writeFile(const std::filesystem::path& path, std::string_view text) {
        // Binary mode writes the bytes unchanged, with no newline translation, so stream samples
        // and sources reach the commands exactly as given.
        std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }

    std::filesystem::path directory;
};

// Every sample stream must survive dumping to a source file and compiling that file back byte for
// byte; the same three file names are reused for each sample.
TEST_F(CommandTest, DumpToFileThenCompileGivesTheStreamBack) {
    for (const auto& sample : test::sampleStreams()) {
        SCOPED_TRACE(sample.name);
        std::filesystem::path stream = directory / "in.bin";
        writeFile(stream, std::string(sample.bytes.begin(), sample.bytes.end()));
        CommandResult dumped = dumpCommand(stream, directory / "show.tws");
        // The description after the check is only built when the check fails, which is when the
        // error is expected to be set.
        ASSERT_EQ(dumped.exitCode, 0) << describe(*dumped.error);
        // When the source goes to a file, the command answers nothing as output.
        EXPECT_EQ(dumped.output, "");
        CommandResult compiled = compileCommand(directory / "show.tws", directory / "out.bin");
        ASSERT_EQ(compiled.exitCode, 0) << describe(*compiled.error);
        EXPECT_EQ(test::readBinaryFile((directory / "out.bin").string()), sample.bytes);
    }
}

TEST_F(CommandTest, DumpWithoutOutputFileAnswersTheSource) {
    const auto samples = test::sampleStreams();
    // Uses the second sample, so the sample list must hold at least two streams.
    writeFile(directory / "in.bin", std::string(samples[1].bytes.begin(), samples[1].bytes.end()));
    // Without an output path the command answers the dumped source itself, the same text
    // dumpShowStream gives for those bytes.
    CommandResult dumped = dumpCommand(directory / "in.bin", std::nullopt);
    ASSERT_EQ(dumped.exitCode, 0) << describe(*dumped.error);
    EXPECT_EQ(dumped.output, test::dumpOrFail(samples[1].bytes));
}

TEST_F(CommandTest, DumpWritesEveryExternalMeshAsAnObjFileOnRequest) {
    // The cube fixture lies under models/ in the folder the tests run in; the second scene carries
    // an empty inline mesh instead.
    std::filesystem::path cube = std::filesystem::current_path() / "models" / "cube.obj";
    writeFile(directory / "show.tws", "ExternalScene { model = obj(\"" + cube.string() +
                                          "\") }\nExternalScene { model = mesh {} }\n");
    ASSERT_EQ(compileCommand(directory / "show.tws", directory / "show.bin").exitCode, 0);
    CommandResult dumped = dumpCommand(directory / "show.bin", directory / "again.tws", directory / "models");
    ASSERT_EQ(dumped.exitCode, 0) << describe(*dumped.error);
    // Two scenes give two OBJ files and no third.
    EXPECT_TRUE(std::filesystem::exists(directory / "models" / "model-2.obj"));
    EXPECT_FALSE(std::filesystem::exists(directory / "models" / "model-3.obj"));
    // The written cube brings back the same faces; the dumped source still
    // holds the record itself, so the round trip stays exact.
    auto original = importObjFile(cube);
    // Only the faces are compared with an import of the original file.
    auto written = importObjFile(directory / "models" / "model-1.obj");
    ASSERT_TRUE(original && written);
    EXPECT_EQ(written->faces, original->faces);
    ASSERT_EQ(compileCommand(directory / "again.tws", directory / "again.bin").exitCode, 0);
    EXPECT_EQ(test::readBinaryFile((directory / "again.bin").string()),
              test::readBinaryFile((directory / "show.bin").string()));
}

TEST_F(CommandTest, FailuresSayWhereInOneLine) {
    writeFile(directory / "bad.tws", "Sinus {\n  offset = link nowhere\n}\n");
    CommandResult compiled = compileCommand(directory / "bad.tws", directory / "out.bin");
    EXPECT_NE(compiled.exitCode, 0);
    ASSERT_TRUE(compiled.error);
    EXPECT_EQ(compiled.error->kind, ErrorKind::BadName) << describe(*compiled.error);
    EXPECT_EQ(compiled.error->place.file, (directory / "bad.tws").string());
    EXPECT_EQ(compiled.error->place.line, 2);
    // Column 17 is where nowhere starts in "  offset = link nowhere", counting from 1: two spaces,
    // offset, " = ", link and a space take sixteen columns.
    EXPECT_EQ(compiled.error->place.column, 17);
    // A failed compile leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(directory / "out.bin"));

    // An operator count of 5 with nothing after it.
    writeFile(directory / "bad.bin", std::string("\x08\0\0\0\x05\0\0\0", 8));
    // The file's eight bytes begin with a four-byte field followed by the count, so the error is
    // placed at offset 4, where the count lies and the operators it promises do not follow.
    CommandResult dumped = dumpCommand(directory / "bad.bin", std::nullopt);
    EXPECT_NE(dumped.exitCode, 0);
    ASSERT_TRUE(dumped.error);
    EXPECT_EQ(dumped.error->kind, ErrorKind::BadCount) << describe(*dumped.error);
    EXPECT_EQ(dumped.error->place.file, (directory / "bad.bin").string());
    EXPECT_EQ(dumped.error->place.offset, 4u);

    // A source that does not exist fails with FileMissing and still names the path that was asked
    // for.
    CommandResult missing = compileCommand(directory / "none.tws", directory / "out.bin");
    EXPECT_NE(missing.exitCode, 0);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->kind, ErrorKind::FileMissing);
    EXPECT_EQ(missing.error->place.file, (directory / "none.tws").string());
}

}  // namespace
}  // namespace tarnwick
