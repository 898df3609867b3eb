// The timeline's records: a Track is a row of Clips, and a Clip shows one
// operator between two times with its own local time.
#pragma once

#include "base/DynArray.h"

#include <memory>
#include <vector>

namespace tarnwick {

class Operator;
class FloatOperator;

struct Clip {
    Operator* op = nullptr;
    float start = 0;
    float end = 0;
    float localOffset = 0;
    // Divisor of elapsed time: local = (t - start) / timeScale + localOffset.
    float timeScale = 1.0f;
    // Receivers of the clip's local time, gathered when the timeline is read.
    DynArray<FloatOperator*> animationClocks;
    DynArray<FloatOperator*> localTimes;
};

struct Track {
    std::vector<std::unique_ptr<Clip>> clips;
};

}  // namespace tarnwick
