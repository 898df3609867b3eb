// The show's score, read once per test program, for the tests that measure
// its instruments and the track it renders to.
#pragma once

#include "synth/ScoreParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tarnwick::synth::test {

inline const Score& showScore() {
    static const Score score = [] {
        std::ifstream file(TARNWICK_SCORE_PATH);
        std::stringstream text;
        text << file.rdbuf();
        auto parsed = parseScore(text.str(), TARNWICK_SCORE_PATH);
        if (!parsed) ADD_FAILURE() << describe(parsed.error());
        return parsed ? *parsed : Score{};
    }();
    return score;
}

inline const Instrument* findInstrument(const Score& score, const char* name) {
    for (const Instrument& instrument : score.instruments) {
        if (instrument.name == name) return &instrument;
    }
    ADD_FAILURE() << "no instrument " << name << " in the score";
    return nullptr;
}

}  // namespace tarnwick::synth::test
