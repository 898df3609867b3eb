// Times written in bars and beats at the source's tempo compile to the same
// bytes as the seconds they stand for, written out as a decimal. (Their
// errors are among the compile errors.)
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

}  // namespace
}  // namespace tarnwick
