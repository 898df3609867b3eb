// ScoreParser: reads the score text format (see music/tarnwick.score, which
// documents it) into a Score, or says where and why it is wrong.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"
#include "synth/Score.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::synth {

// A fault is a BadSyntax placed by file, line and column (1-based).
Expected<Score, Error> parseScore(std::string_view text, const std::string& file);

}  // namespace tarnwick::synth
