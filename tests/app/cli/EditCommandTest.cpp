// The edit command checks its source before it opens a window: a source that
// does not compile ends it with the compiler's message and place. The
// program runs where no window can open (no display, SDL held to X11), so a
// window opened first would end it with a message of its own instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::string shellWord(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(EditCommand, RefusesASourceThatDoesNotCompileBeforeAnyWindow) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        // The file given to edit, and what its error must name.
        const char* show;
        const char* place;
    };
    const Case cases[] = {
        {"a syntax error", {{"show.tws", "tempo 120\nSinus wave { offset = }\n"}}, "show.tws", "show.tws:2:23:"},
        {"an unknown operator", {{"show.tws", "# one line of comment\nBogus thing {}\n"}}, "show.tws", "show.tws:2:1:"},
        {"a refused value inside an include",
         {{"show.tws", "include \"part.tws\"\n"}, {"part.tws", "Sinus other { offset = 9000 }\n"}},
         "show.tws",
         "part.tws:1:24:"},
        {"a missing file", {}, "missing.tws", "missing.tws:"},
    };
    const fs::path directory = fs::temp_directory_path() / ("tarnwick-edit-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(directory);
        fs::create_directories(directory);
        for (const auto& [name, text] : c.files) std::ofstream(directory / name, std::ios::binary) << text;
        const fs::path errors = directory / "stderr.txt";
        const std::string command = "cd " + shellWord(directory.string()) +
                                    " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                                    shellWord(TARNWICK_PROGRAM) + " edit " + c.show + " --no-music >/dev/null 2>" +
                                    shellWord(errors.string());
        const int status = std::system(command.c_str());
        std::stringstream err;
        err << std::ifstream(errors).rdbuf();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(err.str().find(c.place), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("window"), std::string::npos) << err.str();
    }
    fs::remove_all(directory);
}

}  // namespace
}  // namespace tarnwick
