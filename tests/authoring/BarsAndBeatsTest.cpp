// Times written in bars and beats at the source's tempo compile to the same
// bytes as the seconds they stand for, written out as a decimal.
#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

struct MusicalTimeCase {
    const char* name;
    // The source, with TIME standing for the time under test.
    const char* source;
    const char* tempo;
    const char* musical;
    const char* seconds;
};

const MusicalTimeCase MUSICAL_TIME_CASES[] = {
    {"clip_from_bar", "Sinus s {}\ntimeline { track { clip s from TIME to 100 } }", "120", "bar 2", "4"},
    {"clip_to_bar_and_beat", "Sinus s {}\ntimeline { track { clip s from 0 to TIME } }", "124", "bar 16 beat 2",
     "31.93548387096774"},
    {"clip_offset_in_beats", "Sinus s {}\ntimeline { track { clip s from 0 to 10 offset TIME } }", "124", "beat 3.5",
     "1.6935483870967742"},
    {"curve_key_at_fractional_tempo", "FloatOperator { value = curve linear hold hold { TIME -> 1 } }", "127.5",
     "bar 3", "5.647058823529412"},
    {"negative_beats_before_the_start", "FloatOperator { value = curve linear hold hold { TIME -> 1 } }", "126",
     "beat -1", "-0.47619047619047616"},
};

std::string withTime(std::string source, const std::string& time) {
    return source.replace(source.find("TIME"), 4, time);
}

TEST(BarsAndBeats, CompileAsTheirSeconds) {
    for (const MusicalTimeCase& c : MUSICAL_TIME_CASES) {
        SCOPED_TRACE(c.name);
        std::string musical = "tempo " + std::string(c.tempo) + "\n" + withTime(c.source, c.musical);
        EXPECT_EQ(test::compileOrFail(musical), test::compileOrFail(withTime(c.source, c.seconds)));
    }
}

TEST(BarsAndBeats, ErrorsNameTheirPlace) {
    struct Case {
        const char* name;
        const char* source;
        int32_t line;
        int32_t column;
        const char* kind;
    };
    const Case cases[] = {
        {"bar without a tempo", "Sinus s {}\ntimeline { track { clip s from bar 1 to 4 } }", 2, 32, "tempo"},
        {"tempo given twice", "tempo 120\nSinus s {}\ntempo 124", 3, 1, "twice"},
        {"tempo out of range", "tempo 0\n", 1, 7, "tempo"},
        {"bar without a count", "tempo 120\nSinus s {}\ntimeline { track { clip s from bar to 4 } }", 3, 36, "bars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = compileShowSource(c.source, "show.tws", ".");
        ASSERT_FALSE(compiled) << "compiled without error";
        EXPECT_EQ(compiled.error().line, c.line) << compiled.error().message;
        EXPECT_EQ(compiled.error().column, c.column) << compiled.error().message;
        EXPECT_NE(compiled.error().message.find(c.kind), std::string::npos) << compiled.error().message;
    }
}

}  // namespace
}  // namespace tarnwick
