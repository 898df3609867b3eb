/*
 * Runs the built program's set command through the shell on a show of two files, main.tws and the
 * part.tws it includes. Every case must exit with its code and print its message on standard
 * error. On disk, exactly one file changes, by one text replacement, or nothing changes when the
 * edit is refused. SetUp is called again before each case to restore ORIGINAL. files() reads the
 * whole folder, so a file left behind also fails the comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr const char* SET_MAIN = R"(# A show to edit from scripts.
tempo 120
FloatOperator level { value = 2 }
Sinus wave {
    amplitude = curve linear hold hold { 0 -> 0; bar 1 -> 1 }   # rises
}
include "part.tws"
timeline {
    track { clip wave from 0 to bar 2 }
}
)";

constexpr const char* SET_PART = "Sinus other { offset = 0.5 }\n";

// code is -1 when the program did not exit normally.
struct ProgramRun {
    int code;
    std::string err;
};

// Wraps the text in single quotes for the shell and turns each quote inside it into '\'': it's
// becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class SetCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("tarnwick-set-" + std::to_string(getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        for (const auto& [name, text] : ORIGINAL) std::ofstream(directory / name, std::ios::binary) << text;
    }
    void TearDown() override { fs::remove_all(directory); }

    // main.tws is always the first argument to set. Standard output is discarded and standard
    // error goes to a file, which is read back and then deleted so that files() does not see it.
    ProgramRun run(const std::vector<std::string>& args) const {
        std::string command = quoted(TARNWICK_PROGRAM) + " set " + quoted((directory / "main.tws").string());
        for (const std::string& arg : args) command += " " + quoted(arg);
        fs::path errors = directory / "stderr.txt";
        int status = std::system((command + " >/dev/null 2>" + quoted(errors.string())).c_str());
        std::ifstream file(errors);
        std::stringstream text;
        text << file.rdbuf();
        fs::remove(errors);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }

    // Maps every file name in the folder to its bytes, so extra files show up as extra entries.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(directory)) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            out[entry.path().filename().string()] = text.str();
        }
        return out;
    }

    const std::map<std::string, std::string> ORIGINAL = {{"main.tws", SET_MAIN}, {"part.tws", SET_PART}};
    fs::path directory;
};

TEST_F(SetCommandTest, EachFormEditsTheTextAndRefusalsLeaveItUntouched) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        // The file changed and its one change; none when nothing may change.
        std::string file;
        std::string before;
        std::string after;
        // Expected on standard error.
        std::string message;
    };
    // An empty file field means no file may change. The return code tells successful edits (0),
    // refused edits (1) and usage errors (2) apart. An empty message passes with any standard
    // error, because finding an empty string returns 0.
    const Case cases[] = {
        {"a parameter", {"level.value", "3.5"}, 0, "main.tws", "value = 2", "value = 3.5", ""},
        {"a default parameter written in", {"wave.offset", "1"}, 0, "main.tws", "# rises\n", "# rises\n    offset = 1\n",
         ""},
        {"a parameter inside an include", {"other.offset", "0.75"}, 0, "part.tws", "0.5", "0.75", ""},
        {"a value refused inside an include", {"other.offset", "9000"}, 1, "", "", "",
         "part.tws:1:24: 9000 is outside what a fixed can hold"},
        {"a curve as a value", {"level.value", "curve step hold hold { 0 -> 1 }"}, 0, "main.tws", "value = 2",
         "value = curve step hold hold { 0 -> 1 }", ""},
        {"a key's value", {"wave.amplitude", "--key", "bar 1", "2"}, 0, "main.tws", "bar 1 -> 1", "bar 1 -> 2", ""},
        {"a key added", {"wave.amplitude", "--key", "1", "0.5", "--tcb", "0.5,0,0"}, 0, "main.tws", "0 -> 0; bar 1",
         "0 -> 0; 1 -> 0.5 tcb(0.5, 0, 0); bar 1", ""},
        {"a key moved", {"wave.amplitude", "--key", "bar 1", "--move-to", "bar 1 beat 2"}, 0, "main.tws",
         "bar 1 -> 1", "bar 1 beat 2 -> 1", ""},
        {"a key deleted", {"wave.amplitude", "--delete-key", "0"}, 0, "main.tws", "{ 0 -> 0; bar 1", "{ bar 1", ""},
        {"a curve's kinds", {"wave.amplitude", "--interpolation", "tcb", "--after", "cycle"}, 0, "main.tws",
         "curve linear hold hold", "curve tcb hold cycle", ""},
        {"a clip moved", {"--clip", "wave", "--start", "1", "--end", "bar 2 beat 2"}, 0, "main.tws",
         "from 0 to bar 2", "from 1 to bar 2 beat 2", ""},
        {"an unknown operator", {"nobody.value", "1"}, 1, "", "", "", "main.tws: no operator is named 'nobody'"},
        {"an unknown parameter", {"wave.amplitud", "1"}, 1, "", "", "",
         "main.tws:4:1: Sinus has no parameter 'amplitud' (it has amplitude, frequency, offset)"},
        {"a value of the wrong kind", {"level.value", "#ff0000ff"}, 1, "", "", "", "main.tws:3:31: 'value' takes a number"},
        {"a key that is not there", {"wave.amplitude", "--delete-key", "3"}, 1, "", "", "", "has no key at 3 s"},
        {"a clip ending before it starts", {"--clip", "wave", "--start", "bar 3"}, 1, "", "", "", "before it starts"},
        {"a clip nobody shows", {"--clip", "level", "--end", "1"}, 1, "", "", "", "no clip shows 'level'"},
        {"no value", {"level.value"}, 2, "", "", "", "give the parameter's VALUE"},
        {"a key option without a key", {"level.value", "1", "--tcb", "0,0,0"}, 2, "", "", "", "--tcb does not go with"},
        {"a malformed target", {"level", "1"}, 2, "", "", "", "'level' is not NAME.PARAMETER"},
        {"three numbers for tcb", {"wave.amplitude", "--key", "0", "--tcb", "1,2"}, 2, "", "", "", "three numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores both files, since an earlier case may have edited them.
        SetUp();
        ProgramRun result = run(c.args);
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        std::map<std::string, std::string> expected = ORIGINAL;
        if (!c.file.empty()) {
            std::string& text = expected[c.file];
            // Only the first occurrence of before is replaced. The test stops here if before is
            // not found in the original text.
            size_t at = text.find(c.before);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, c.before.size(), c.after);
        }
        // The whole folder must match: the edited file with its one change, the other file
        // untouched, and nothing else.
        EXPECT_EQ(files(), expected);
    }
}

}  // namespace
}  // namespace tarnwick
