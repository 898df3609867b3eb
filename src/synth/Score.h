// Score: a piece of music as the score file writes it: tempo, instruments
// with their patches, patterns of notes on a sixteenth-note grid, and the
// song as a list of sections that loop patterns for some bars.
#pragma once

#include "synth/Patch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::synth {

// The grid is sixteenth notes in 4/4.
inline constexpr int64_t STEPS_PER_BAR = 16;

// Where the master's air shelf is halfway up.
inline constexpr float AIR_SHELF_HZ = 8000.0f;

struct Instrument {
    std::string name;
    Patch patch;
};

struct PatternNote {
    // Steps from the start of the pattern.
    int64_t step = 0;
    int64_t length = 1;
    // MIDI note number.
    float pitch = 60.0f;
    float velocity = 1.0f;
};

struct Pattern {
    std::string name;
    // Index into Score::instruments.
    size_t instrument = 0;
    // Length in steps; the pattern loops after it.
    int64_t steps = 0;
    std::vector<PatternNote> notes;
};

// A pattern as a section plays it, transposed or not.
struct PatternUse {
    // Index into Score::patterns.
    size_t pattern = 0;
    // Semitones added to every note; drum hits are better left alone.
    int transpose = 0;
};

struct Section {
    std::string name;
    int64_t bars = 0;
    // All looping from the section's start.
    std::vector<PatternUse> patterns;
};

struct Score {
    // Beats (quarter notes) per minute.
    double tempo = 120.0;
    // The master: integrated loudness aimed for, and the limiter's sample
    // ceiling in dBFS.
    double loudness = -14.0;
    double ceiling = -1.0;
    // dB of high shelf on the master above AIR_SHELF_HZ, before the
    // loudness is aimed.
    double air = 0.0;
    // The room every instrument sends to (see ReverbSettings).
    float roomSize = 0.85f;
    float roomDamping = 0.4f;
    // Seconds after the last bar for releases and echoes to ring out.
    double tail = 2.0;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<Section> sections;

    int64_t totalSteps() const;
    double stepSeconds() const { return 60.0 / tempo / 4.0; }
    // The first sample of a step: rounded once from exact time, so steps
    // never drift however long the song.
    int64_t stepFrame(int64_t step, double sampleRate) const;
};

}  // namespace tarnwick::synth
