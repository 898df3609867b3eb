#include "platform/window/ScreenOverlay.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

TEST(ScreenText, IsCutToItsLinesAndColumnsAndDrawableByTheFont) {
    struct Case {
        const char* name;
        std::string text;
        int32_t maxLines, maxColumns;
        std::string shown;
        bool cut;
    };
    const Case cases[] = {
        {"fits", "ab\ncd", 2, 2, "ab\ncd", false},
        {"a trailing line break is no cut", "ab\n", 1, 2, "ab", false},
        {"a long line", "abcdef", 1, 3, "abc...", true},
        {"lines left out", "a\nb\nc", 2, 5, "a\nb...", true},
        {"a cut line that is also the last", "abcd\nef", 1, 2, "ab...", true},
        {"control bytes and a tab", std::string("a\0b\x1b\tc", 6), 1, 10, "a?b? c", false},
        {"Latin-1 kept, past it replaced", "\xc3\xa9\xe2\x80\xa6", 1, 10, "\xc3\xa9?", false},
        {"malformed UTF-8", "\xff\xc3(\xed\xa0\x80\xc0\xaf", 1, 20, "??(?????", false},
        {"a sequence cut by the end", "a\xe2\x80", 1, 5, "a??", false},
        {"columns count characters, not bytes", "\xc3\xa9\xc3\xa9\xc3\xa9", 1, 2, "\xc3\xa9\xc3\xa9...", true},
        {"no room at all", "a", 0, 5, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenText fitted = fitToScreen(c.text, c.maxLines, c.maxColumns);
        EXPECT_EQ(fitted.text, c.shown);
        EXPECT_EQ(fitted.cut, c.cut);
    }
}

class ScreenOverlayGLTest : public test::HeadlessGL<320, 240> {};

// The toolkit's draw lists hold 65,536 vertices, four a glyph: a message of
// more than 16,384 characters drawn whole stopped the program.
TEST_F(ScreenOverlayGLTest, DrawsAnyMessageOfAnyLength) {
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "line\n";
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += char(i * 37 % 256);
    const std::string cases[] = {std::string(100000, 'x'), lines, bytes};
    ScreenOverlay overlay(320, 240);
    for (const std::string& text : cases) {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        const OverlayPanel panels[] = {{text, OverlayPlace::TopLeft, OverlayTone::Info},
                                       {text, OverlayPlace::Bottom, OverlayTone::Error}};
        overlay.draw(panels);
        std::vector<uint8_t> frame = window().readFrame();
        int lit = 0;
        for (size_t i = 0; i < frame.size(); i += 4) lit += frame[i] > 128;
        EXPECT_GT(lit, 100) << "text drawn";
    }
}

}  // namespace
}  // namespace tarnwick
