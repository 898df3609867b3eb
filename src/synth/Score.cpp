/*
 * Computes the song's length in sixteenth steps and turns a step into a sample frame from exact
 * elapsed time.
 */
#include "synth/Score.h"

#include <cmath>

namespace tarnwick::synth {

int64_t Score::totalSteps() const {
    int64_t steps = 0;
    for (const Section& section : sections) steps += section.bars * STEPS_PER_BAR;
    return steps;
}

int64_t Score::stepFrame(int64_t step, double sampleRate) const {
    return std::llround(double(step) * stepSeconds() * sampleRate);
}

}  // namespace tarnwick::synth
