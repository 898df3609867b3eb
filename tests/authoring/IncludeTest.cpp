/*
 * Tests how a show split across files is read: readShowFile loads a main file from disk, splices
 * each included file in at its include line, resolves include paths relative to the including file
 * and produces one stream. The fixture gives every test a scratch folder and writes the files each
 * case needs. The cases compare streams with a single-file version and check that errors and
 * warnings carry the file, line and column where they arise. They also check the list of files a
 * read touched, which is filled even when the read fails.
 */
#include "authoring/ShowFile.h"
#include "authoring/SourceParser.h"
#include "authoring/SourceWarnings.h"

#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Each case writes its files into a folder of its own and compiles main.tws.
class IncludeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the folder by process id keeps test processes running at once out of each other's
        // files. TearDown removes the folder with everything in it.
        directory = fs::temp_directory_path() / ("tarnwick-include-" + std::to_string(getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Names may hold subfolders, so each file's parent folders are created first. Binary mode
    // writes the text byte for byte, and an existing file is overwritten, which the watch-list
    // test relies on.
    void writeFiles(const std::string& folder, const std::map<std::string, std::string>& files) {
        for (const auto& [name, text] : files) {
            fs::path path = directory / folder / name;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << text;
        }
    }

    fs::path directory;
};

// The same show written in one file: operators in the order the includes
// put them, so names resolve to the same table indices.
constexpr const char* FLAT_SHOW = "tempo 126\n"
                                  "FloatOperator level { value = 2 }\n"
                                  "Sinus wave { offset = link level amplitude = curve linear hold hold "
                                  "{ bar 1 -> 0; bar 2 -> 1 } }\n"
                                  "Multiply product {}\n"
                                  "LocalTime clock {}\n"
                                  "links { product <- wave at 0 }\n"
                                  "timeline { track { clip wave from 0 to bar 4 } }\n"
                                  "settings { level level level level level }\n";

// Each case spreads FLAT_SHOW over files in a different way. The second resolves "../product.tws"
// from parts/deeper to parts/product.tws. The third includes a comment-only file twice and puts
// the links section in a file of its own.
TEST_F(IncludeTest, IncludedFilesAreSplicedWhereTheyAreNamed) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
    };
    const Case cases[] = {
        {"one level, names and tempo shared",
         {{"main.tws", "tempo 126\nFloatOperator level { value = 2 }\ninclude \"waves.tws\"\n"
                       "LocalTime clock {}\nlinks { product <- wave at 0 }\n"
                       "settings { level level level level level }\n"},
          {"waves.tws", "Sinus wave { offset = link level amplitude = curve linear hold hold "
                        "{ bar 1 -> 0; bar 2 -> 1 } }\nMultiply product {}\n"
                        "timeline { track { clip wave from 0 to bar 4 } }\n"}}},
        {"nested, paths relative to the including file",
         {{"main.tws", "tempo 126\ninclude \"parts/first.tws\"\nLocalTime clock {}\n"
                       "links { product <- wave at 0 }\ninclude \"parts/end.tws\"\n"},
          {"parts/first.tws", "FloatOperator level { value = 2 }\ninclude \"deeper/wave.tws\"\n"},
          {"parts/deeper/wave.tws", "Sinus wave { offset = link level amplitude = curve linear hold hold "
                                    "{ bar 1 -> 0; bar 2 -> 1 } }\ninclude \"../product.tws\"\n"},
          {"parts/product.tws", "Multiply product {}"},
          {"parts/end.tws", "timeline { track { clip wave from 0 to bar 4 } }\n"
                            "settings { level level level level level }\n"}}},
        {"the same file twice, sections joining",
         {{"main.tws", "tempo 126\nFloatOperator level { value = 2 }\n"
                       "Sinus wave { offset = link level amplitude = curve linear hold hold "
                       "{ bar 1 -> 0; bar 2 -> 1 } }\nMultiply product {}\n"
                       "include \"empty.tws\"\nLocalTime clock {}\ninclude \"empty.tws\"\n"
                       "include \"links.tws\"\ntimeline { track { clip wave from 0 to bar 4 } }\n"
                       "settings { level level level level level }\n"},
          {"empty.tws", "# nothing yet\n"},
          {"links.tws", "links { product <- wave at 0 }"}}},
    };
    std::vector<uint8_t> flat = test::compileOrFail(FLAT_SHOW);
    ASSERT_FALSE(flat.empty());
    // A fresh subfolder per case keeps one case's files out of the next case's includes.
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "case" + std::to_string(folder++);
        writeFiles(name, c.files);
        auto read = readShowFile(directory / name / "main.tws");
        ASSERT_TRUE(read) << describe(read.error());
        EXPECT_EQ(read->stream, flat);
        // dump prints one file, which compiles to the same stream again.
        EXPECT_EQ(test::compileOrFail(test::dumpOrFail(read->stream)), flat);
    }
}

TEST_F(IncludeTest, ErrorsNameTheFileTheyAreIn) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        // Relative to the case's folder.
        std::string file;
        int32_t line;
        int32_t column;
        std::string message;
    };
    // Line and column point at the offending token. In "  include \"gone.tws\"", two spaces plus
    // "include " fill ten columns, so the opening quote is column 11. In "Sinus { offset = 1 $ }",
    // the $ is column 20. A cycle is reported at the include that closes it, in the file holding
    // that include.
    const Case cases[] = {
        {"missing file, at its name",
         {{"main.tws", "LocalTime {}\n  include \"gone.tws\"\n"}},
         "main.tws", 2, 11, "the included file {dir}gone.tws: "},
        {"include without a file name", {{"main.tws", "include gone\n"}}, "main.tws", 1, 9, "include \"file.tws\""},
        {"a file that includes itself", {{"main.tws", "LocalTime {}\ninclude \"main.tws\"\n"}}, "main.tws", 2, 9,
         "the includes run in a circle: {dir}main.tws includes {dir}main.tws"},
        {"a cycle through two files, at the include that closes it",
         {{"main.tws", "include \"sub/a.tws\"\n"}, {"sub/a.tws", "LocalTime {}\n\ninclude \"../main.tws\""}},
         "sub/a.tws", 3, 9,
         "the includes run in a circle: {dir}main.tws includes {dir}sub/a.tws includes {dir}main.tws"},
        {"parse error in an included file",
         {{"main.tws", "LocalTime {}\ninclude \"part.tws\"\n"}, {"part.tws", "Sinus {\n    amplitud = 1\n}"}},
         "part.tws", 2, 5, "Sinus has no parameter 'amplitud'"},
        {"lexical error in a nested file",
         {{"main.tws", "include \"a.tws\"\n"}, {"a.tws", "include \"b.tws\""}, {"b.tws", "Sinus { offset = 1 $ }"}},
         "b.tws", 1, 20, "character"},
        {"a block left open at the end of an included file",
         {{"main.tws", "include \"part.tws\"\n}\n"}, {"part.tws", "LocalTime {}\nMultiply m {\n"}}, "part.tws", 2,
         1, "Multiply is not closed"},
        {"a name given in two files",
         {{"main.tws", "Sinus s {}\ninclude \"part.tws\"\n"}, {"part.tws", "\nFloatOperator s {}"}}, "part.tws", 2,
         1, "the name 's' is already given to the operator at {dir}main.tws:1"},
        {"an unknown name in an included file",
         {{"main.tws", "Sinus s {}\ninclude \"part.tws\"\n"}, {"part.tws", "timeline { track { clip t from 0 to 1 } }"}},
         "part.tws", 1, 25, "no operator in this section is named 't'"},
        {"a link the reader rejects, in an included file",
         {{"main.tws", "Float2Adapter pair {}\ninclude \"part.tws\"\n"}, {"part.tws", "Sinus {\n  offset = link pair\n}"}},
         "part.tws", 2, 3, "float node"},
        {"bars in an included file before the tempo",
         {{"main.tws", "include \"part.tws\"\ntempo 126\n"}, {"part.tws", "Sinus s { offset = curve linear hold hold { bar 1 -> 0 } }"}},
         "part.tws", 1, 45, "tempo"},
        {"a second tempo in an included file",
         {{"main.tws", "tempo 126\ninclude \"part.tws\"\n"}, {"part.tws", "tempo 120"}}, "part.tws", 1, 1, "twice"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "errors" + std::to_string(folder++);
        writeFiles(name, c.files);
        fs::path main = directory / name / "main.tws";
        auto read = readShowFile(main);
        ASSERT_FALSE(read);
        const Error& error = read.error();
        // A line above 0 shows the error carries a place at all, before the exact file, line and
        // column are compared.
        ASSERT_GT(error.place.line, 0) << describe(error);
        // {dir} in an expected message means the case's absolute folder with a trailing slash, so
        // messages printing full paths can be written relative. Every occurrence is replaced.
        std::string dir = (directory / name).string() + "/";
        std::string message = c.message;
        for (size_t at = message.find("{dir}"); at != std::string::npos; at = message.find("{dir}"))
            message.replace(at, 5, dir);
        EXPECT_EQ(error.place.file, dir + c.file);
        EXPECT_EQ(error.place.line, c.line);
        EXPECT_EQ(error.place.column, c.column);
        // Each case gives only part of the message, so the check is that this part occurs
        // somewhere in the error message.
        EXPECT_NE(error.message.find(message), std::string::npos) << describe(error);
    }
}

TEST_F(IncludeTest, TheWatchListHoldsEveryIncludedFileAndWhatTheyName) {
    std::vector<uint8_t> png = test::fixturePng("rgb.png");
    ASSERT_FALSE(png.empty());
    writeFiles("watch", {{"main.tws", "include \"parts/a.tws\"\ninclude \"parts/b.tws\"\n"},
                         {"parts/a.tws", "include \"c.tws\"\nExternalBitmap { image = png(\"logo.png\") }\n"},
                         {"parts/b.tws", "LocalTime {}\n"},
                         {"parts/c.tws", "LocalTime {}\n"},
                         {"parts/logo.png", std::string(png.begin(), png.end())}});
    fs::path folder = directory / "watch";
    std::vector<fs::path> files;
    auto read = readShowFile(folder / "main.tws", &files);
    ASSERT_TRUE(read) << describe(read.error());
    // The order is the order of reading: main, then a, then c (which a includes before its
    // ExternalBitmap), then logo.png (which that bitmap names), then b. The image is listed like a
    // source file.
    EXPECT_EQ(files, (std::vector<fs::path>{folder / "main.tws", folder / "parts/a.tws", folder / "parts/c.tws",
                                            folder / "parts/logo.png", folder / "parts/b.tws"}));

    // A failed compile still lists what it read, so mending the included
    // file reloads the show.
    writeFiles("watch", {{"parts/b.tws", "LocalTime { oops }\n"}});
    // The same vector is passed again, and only its last entry is checked. That entry must be b,
    // the file holding the error.
    auto broken = readShowFile(folder / "main.tws", &files);
    ASSERT_FALSE(broken);
    EXPECT_EQ(files.back(), folder / "parts/b.tws");
}

TEST_F(IncludeTest, WarningsInAnIncludedFileNameIt) {
    writeFiles("warn", {{"main.tws", "LocalTime {}\ninclude \"part.tws\"\n"},
                        {"part.tws", "\n  FloatOperator { value = curve linear hold hold {} }\n"}});
    fs::path folder = directory / "warn";
    // parseShowSource takes main's text directly, SourceFiles rooted at folder supplies part.tws
    // from disk, and findWarnings reports the warning with part.tws as its file.
    SourceFiles files(folder);
    auto parsed = parseShowSource("LocalTime {}\ninclude \"part.tws\"\n", (folder / "main.tws").string(), files);
    ASSERT_TRUE(parsed) << describe(parsed.error());
    std::vector<Error> warnings = findWarnings(*parsed, (folder / "main.tws").string());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].place.file, (folder / "part.tws").string());
    EXPECT_EQ(warnings[0].place.line, 2);
    // Column 27 is where "curve" starts on part.tws's second line, after two spaces and
    // "FloatOperator { value = ".
    EXPECT_EQ(warnings[0].place.column, 27);
}

}  // namespace
}  // namespace tarnwick
