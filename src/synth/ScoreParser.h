// ScoreParser: reads the score text format (see music/tarnwick.score, which
// documents it) into a Score, or says where and why it is wrong.
#pragma once

#include "base/Expected.h"
#include "synth/Score.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::synth {

struct ScoreError {
    std::string file;
    // 1-based.
    int32_t line = 0;
    int32_t column = 0;
    std::string message;
};

// "file:line:column: message".
std::string describe(const ScoreError& error);

Expected<Score, ScoreError> parseScore(std::string_view text, const std::string& file);

}  // namespace tarnwick::synth
