// Reading scores: what patterns of symbols become as notes, and errors that
// name the line and column of the fault.
#include "synth/ScoreParser.h"
#include "synth/SongRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarnwick::synth {
namespace {

// A score around one pattern of the given step and symbols.
std::string scoreWithPattern(const std::string& step, const std::string& symbols) {
    // Builds a score with one instrument, "drum", whose root 36 is the pitch of every unpitched
    // hit, and one pattern "p", so the test can read it back as patterns.at(0); the song line
    // makes the pattern part of what is played.
    return "tempo 120\ninstrument drum\n  root 36\npattern p drum " + step + "\n  " + symbols + "\nsong\n  all 1 p\n";
}

// The expected outcome of one pattern: its length in sixteenth steps and its notes in the order
// the parser yields them.
struct PatternCase {
    const char* name;
    const char* step;
    const char* symbols;
    int64_t steps;
    std::vector<PatternNote> notes;
};

// Steps count sixteenths. In holds_lengthen each 1/8 symbol covers 2 steps, so six symbols give 12
// steps, and C4 with its two holds spans 6. A1 whole-note chord with one hold gives 32. Bar lines
// take no steps, x and o hit at velocity 1.0 and 0.5, and F#2 and Bb3 map to 42 and 58.
const PatternCase PATTERN_CASES[] = {
    {"hits_and_rests", "1/16", "x . o .", 4, {{0, 1, 36.0f, 1.0f}, {2, 1, 36.0f, 0.5f}}},
    {"holds_lengthen", "1/8", "C4 - - . A3 -", 12, {{0, 6, 60.0f, 1.0f}, {8, 4, 57.0f, 1.0f}}},
    {"chord_held", "1", "A3+C4+E4 -", 32, {{0, 32, 57.0f, 1.0f}, {0, 32, 60.0f, 1.0f}, {0, 32, 64.0f, 1.0f}}},
    {"sharps_flats_and_bar_lines", "1/4", "| F#2 | Bb3 |", 8, {{0, 4, 42.0f, 1.0f}, {4, 4, 58.0f, 1.0f}}},
};

TEST(ScorePatterns, SymbolsBecomeNotes) {
    for (const PatternCase& c : PATTERN_CASES) {
        auto score = parseScore(scoreWithPattern(c.step, c.symbols), "case.score");
        // gtest evaluates the streamed message, and so score.error(), only when the assertion
        // fails.
        ASSERT_TRUE(score) << c.name << ": " << describe(score.error());
        const Pattern& pattern = score->patterns.at(0);
        EXPECT_EQ(pattern.steps, c.steps) << c.name;
        // ASSERT rather than EXPECT, because the loop below indexes both note lists by the
        // expected count.
        ASSERT_EQ(pattern.notes.size(), c.notes.size()) << c.name;
        for (size_t index = 0; index < c.notes.size(); ++index) {
            EXPECT_EQ(pattern.notes[index].step, c.notes[index].step) << c.name << " note " << index;
            EXPECT_EQ(pattern.notes[index].length, c.notes[index].length) << c.name << " note " << index;
            EXPECT_EQ(pattern.notes[index].pitch, c.notes[index].pitch) << c.name << " note " << index;
            EXPECT_EQ(pattern.notes[index].velocity, c.notes[index].velocity) << c.name << " note " << index;
        }
    }
}

// A section plays its patterns transposed by the semitones after + or -.
TEST(ScoreSong, TranspositionsShiftEveryNote) {
    // A3+C4 E4 is 57, 60 and 64; p+2 gives 59, 62 and 66, and p-12 gives 45, 48 and 52. The
    // expected list holds each pitch twice.
    auto score = parseScore("tempo 120\ninstrument a\npattern p a 1/4\n  A3+C4 E4\nsong\n"
                            "  s 1 p p+2 p-12\n",
                            "case.score");
    ASSERT_TRUE(score) << describe(score.error());
    std::vector<float> pitches;
    for (const NoteEvent& note : scheduleNotes(*score, 0, 44100.0f, score->totalSteps())) pitches.push_back(note.pitch);
    // Sorted so that the comparison does not depend on the order in which scheduleNotes returns
    // the notes.
    std::sort(pitches.begin(), pitches.end());
    EXPECT_EQ(pitches, (std::vector<float>{45, 45, 48, 48, 52, 52, 57, 57, 59, 59, 60, 60, 62, 62, 64, 64, 66, 66}));
}

struct ErrorCase {
    const char* name;
    const char* text;
    int32_t line;
    int32_t column;
};

// Columns count from 1 at the first character of the offending word. In "  gain -3  wobble 2",
// wobble starts at column 12. A missing tempo is reported at the start of the last line.
const ErrorCase ERROR_CASES[] = {
    {"no_tempo", "instrument a\npattern p a 1/16\n  x\nsong\n  s 1 p\n", 5, 1},
    {"bad_tempo", "tempo fast\n", 1, 7},
    {"unknown_parameter", "tempo 120\ninstrument a\n  gain -3  wobble 2\n", 3, 12},
    {"bad_parameter_value", "tempo 120\ninstrument a\n  cutoff high\n", 3, 10},
    {"parameter_without_value", "tempo 120\ninstrument a\n  gain\n", 3, 3},
    {"unknown_waveform", "tempo 120\ninstrument a\n  waveform wobble\n", 3, 12},
    {"duck_under_missing_instrument", "tempo 120\ninstrument a\n  duck b\n", 3, 8},
    {"pattern_of_missing_instrument", "tempo 120\npattern p nobody 1/16\n  x\n", 2, 11},
    {"step_not_whole_sixteenths", "tempo 120\ninstrument a\npattern p a 1/32\n  x\n", 3, 13},
    {"bad_note", "tempo 120\ninstrument a\npattern p a 1/16\n  x H4\n", 4, 5},
    {"hold_without_note", "tempo 120\ninstrument a\npattern p a 1/16\n  . -\n", 4, 5},
    {"song_with_missing_pattern", "tempo 120\ninstrument a\npattern p a 1/16\n  x\nsong\n  s 4 p q\n", 6, 9},
    {"song_with_bad_transposition", "tempo 120\ninstrument a\npattern p a 1/16\n  x\nsong\n  s 4 p p+two\n", 6, 9},
    {"song_with_transposed_missing_pattern", "tempo 120\ninstrument a\npattern p a 1/16\n  x\nsong\n  s 4 q-2\n", 6,
     7},
    {"song_with_fractional_bars", "tempo 120\ninstrument a\npattern p a 1/16\n  x\nsong\n  s 1.5 p\n", 6, 5},
    {"duplicate_instrument", "tempo 120\ninstrument a\ninstrument a\n", 3, 12},
    {"stray_line", "tempo 120\n  gain 3\n", 2, 3},
};

TEST(ScoreErrors, NameWhereTheFaultIs) {
    for (const ErrorCase& c : ERROR_CASES) {
        auto score = parseScore(c.text, "bad.score");
        ASSERT_FALSE(score) << c.name;
        // The file name in the error is the one passed to parseScore.
        EXPECT_EQ(score.error().place.file, "bad.score") << c.name;
        EXPECT_EQ(score.error().place.line, c.line) << c.name << ": " << describe(score.error());
        EXPECT_EQ(score.error().place.column, c.column) << c.name << ": " << describe(score.error());
    }
}

}  // namespace
}  // namespace tarnwick::synth
