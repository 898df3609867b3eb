/*
 * Compiles faulty sources and checks that each error carries the file name, the line and column of
 * the construct at fault, and a telling piece of its message. Case tables cover parsing,
 * parameters, values, links, names, the timeline and tempo, and then bytes the text format cannot
 * read. Further tests bound the message for a huge unknown name and keep hex-looking words after #
 * read as comments. Each table case runs under its own trace, so a failure names its case.
 */
#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each error names the construct at fault by line and column; the message
// is checked only for a word that tells its kind.
TEST(CompileErrors, NameTheLineAndColumnOfTheFault) {
    // kind is searched for anywhere in the message, so a case fixes one characteristic phrase
    // rather than the whole wording.
    struct Case {
        const char* name;
        const char* source;
        int32_t line;
        int32_t column;
        const char* kind;
    };
    const Case cases[] = {
        {"unknown operator class, with the nearest", "FloatOperator {}\n  Sinuss {}", 2, 3, "(did you mean Sinus?)"},
        {"unknown parameter", "Sinus {\n    amplitud = 1\n}", 2, 5, "no parameter"},
        {"parameter given twice", "Sinus { offset = 1 offset = 2 }", 1, 20, "twice"},
        {"scalar where a vector is wanted", "Noise { range = 1 }", 1, 17, "takes"},
        {"too many components", "Noise { range = (1, 2, 3) }", 1, 17, "takes"},
        {"decimal for an integer", "Noise { seed = 1.5 }", 1, 16, "integer"},
        {"one curve for a vector", "Noise { range = curve linear hold hold {} }", 1, 17, "curve"},
        {"curve count of a vector", "Noise { range = (curve linear hold hold {}) }", 1, 17, "curves"},
        {"fixed above its range", "FloatOperator { value = 8192 }", 1, 25, "fixed"},
        {"fixed below its range", "FloatOperator { value = curve linear hold hold { 0 -> -8193 } }", 1, 55, "fixed"},
        {"integer beyond 32 bits", "Noise { seed = 2147483648 }", 1, 16, "32-bit"},
        {"unknown interpolation", "FloatOperator { value = curve smooth hold hold {} }", 1, 31, "interpolation"},
        {"keep with a tag that reads a value", "FloatOperator { value = keep(2) }", 1, 30, "3 to 255"},
        {"unresolved link", "Sinus {\n  offset = link nowhere\n}", 2, 17, "named"},
        {"unresolved clip", "Sinus s {}\ntimeline { track { clip t from 0 to 1 } }", 2, 25, "named"},
        {"duplicate name", "Sinus s {}\nFloatOperator s {}", 2, 1, "already"},
        {"names stay in their section", "loader { FloatOperator f {} }\nSinus { offset = link f }", 2, 23, "named"},
        {"float link to an adapter", "Float2Adapter pair {}\nSinus {\n  offset = link pair\n}", 3, 3, "float node"},
        {"vector link to a float node", "FloatOperator f {}\nNoise { range = link f }", 2, 9, "adapter"},
        {"vector link to an adapter of another size", "Float3Adapter xyz {}\nNoise { range = link xyz }", 2, 9,
         "adapter"},
        {"settings receiver that is not a float node", "Float2Adapter pair {}\nsettings { pair }", 2, 12, "float node"},
        {"aspect receiver that is not a float node, with a camera",
         "Float2Adapter pair {}\nCamera {}\nsettings { pair pair }", 3, 12, "float node"},
        {"cycle through extra links", "Multiply a {}\nMultiply b {}\nlinks { a <- b at 0  b <- a at 0 }", 1, 1,
         "cycle"},
        {"parameter linked to its own operator", "FloatOperator one {}\n  Sinus s { offset = link s }", 2, 3, "cycle"},
        {"extra link position beyond the inputs", "Multiply a {}\nFloatOperator b {}\nlinks { a <- b at 1 }", 3, 19,
         "position"},
        {"empty track", "timeline {\n  track {}\n}", 2, 3, "clip"},
        {"unterminated string", "Sinus {}\n# \"comment\"\nsettings { \"open }", 3, 12, "string"},
        {"unexpected character", "Sinus { offset = 1 $ }", 1, 20, "character"},
        {"unclosed operator", "Multiply m {\n  FloatOperator {}\n", 1, 1, "closed"},
        {"bar without a tempo", "Sinus s {}\ntimeline { track { clip s from bar 1 to 4 } }", 2, 32, "tempo"},
        {"tempo given twice", "tempo 120\nSinus s {}\ntempo 124", 3, 1, "twice"},
        {"tempo out of range", "tempo 0\n", 1, 7, "tempo"},
        {"bar without a count", "tempo 120\nSinus s {}\ntimeline { track { clip s from bar to 4 } }", 3, 36, "bars"},
        {"colour of four digits", "Rect { color = #ff80 }", 1, 16, "6 or 8 hex digits"},
        {"colour of seven digits", "Rect {\n  color = #ff8000f\n}", 2, 11, "not 7"},
        {"colour of three letters where a value goes", "Rect { color = #fff }", 1, 16, "not 3"},
        {"after a byte-order mark", "\xEF\xBB\xBF  Sinuss {}", 1, 3, "did you mean Sinus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = compileShowSource(c.source, "show.tws", ".");
        // ASSERT ends the whole test at the first case that compiles, so the cases after it go
        // unchecked until it fails as expected.
        ASSERT_FALSE(compiled) << "compiled without error";
        const Error& error = compiled.error();
        EXPECT_EQ(error.place.file, "show.tws");
        EXPECT_EQ(error.place.line, c.line) << error.message;
        EXPECT_EQ(error.place.column, c.column) << error.message;
        // The message is streamed with each check, so a wrong place shows what the compiler
        // reported.
        EXPECT_NE(error.message.find(c.kind), std::string::npos) << error.message;
    }
}

// A character the format cannot read is named as what it is, so the author
// knows what to change in the file.
TEST(CompileErrors, SayWhatAnUnreadableCharacterIs) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        // string_view with the sv literal keeps the embedded zero bytes; built from a plain char
        // pointer, these sources would end at their first zero.
        std::string_view source;
        int32_t line;
        int32_t column;
        const char* says;
    };
    // For UTF-16 without a mark the place is column 2, the first zero byte after S. A zero byte
    // after "Sinus {}" falls at column 9, just past its eight characters.
    const Case cases[] = {
        {"non-ASCII letter outside a string", "Sinus {}\n  caf\xC3\xA9 {}", 2, 6,
         "the non-ASCII character U+00E9 '\xC3\xA9' outside a string"},
        {"UTF-16 with a byte-order mark", "\xFF\xFES\0i\0n\0u\0s\0 \0{\0}\0"sv, 1, 1,
         "UTF-16 text (save the file as UTF-8)"},
        {"UTF-16 without a byte-order mark", "S\0i\0n\0u\0s\0 \0{\0}\0"sv, 1, 2,
         "UTF-16 text (save the file as UTF-8)"},
        {"big-endian UTF-16", "\0S\0i\0n\0u\0s\0 \0{\0}"sv, 1, 1, "UTF-16 text (save the file as UTF-8)"},
        {"a second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBFSinus {}", 1, 1, "a second byte-order mark"},
        {"a control byte", "Sinus { \x01 }", 1, 9, "the control byte 0x01"},
        {"a zero byte outside a comment", "Sinus {}\0"sv, 1, 9, "a zero byte"},
        {"a byte that is not UTF-8", "Sinus { \xE9 }", 1, 9, "the byte 0xE9, which is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = compileShowSource(c.source, "show.tws", ".");
        ASSERT_FALSE(compiled) << "compiled without error";
        const Error& error = compiled.error();
        EXPECT_EQ(error.place.line, c.line) << error.message;
        EXPECT_EQ(error.place.column, c.column) << error.message;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    }
}

// A name of any length is answered at once, and shown cut to a line.
TEST(CompileErrors, ALongUnknownNameIsShownCutWithItsLength) {
    // 1 << 20 is 1048576 characters, the length the message must report.
    const std::string name(1 << 20, 'Q');
    // The same name is tried as an operator class, as a parameter and as a link target, three
    // places that each report an unknown name.
    for (const std::string& source : {name + " {}", "Sinus { " + name + " = 1 }", "Sinus { offset = link " + name +
                                                                                       " }"}) {
        auto compiled = compileShowSource(source, "show.tws", ".");
        ASSERT_FALSE(compiled);
        const std::string& message = compiled.error().message;
        // The message stays under 300 characters however long the name is; printing only its first
        // 300 characters keeps a failing run's output readable.
        EXPECT_LT(message.size(), 300u) << message.substr(0, 300);
        // The cut name ends in an ellipsis and the closing quote, followed by the full length in
        // characters.
        EXPECT_NE(message.find("QQQ…' (1048576 characters)"), std::string::npos) << message.substr(0, 300);
    }
}

// A # before a word that merely could be hex, away from a value, is a comment.
TEST(CompileErrors, HexLookingWordsInCommentsStayComments) {
    // The words after # here (add, face, or nothing at all) are not read as colours, because none
    // stands where a value goes.
    for (const char* source : {"#add a pulse\nSinus {}", "Sinus { # face it\n}", "#\nSinus {}"}) {
        auto compiled = compileShowSource(source, "show.tws", ".");
        // The streamed description of the error is only built when the check fails, so error() is
        // never read after a successful compile.
        EXPECT_TRUE(compiled) << source << ": " << describe(compiled.error());
    }
}

}  // namespace
}  // namespace tarnwick
