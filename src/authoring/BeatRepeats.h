// BeatRepeats: a curve whose keys are written in bars and beats and that
// repeats (cycle, cycle with offset, oscillate) has a period that fixed-point
// times cannot hold: a beat at 126 BPM is 0.476190 s, stored 0.4765625 s, so
// the player's own repeat would fall 0.37 ms further behind the beat each
// cycle, 120 ms after 320 beats. The compiler writes such repeats out as keys
// instead, each time rounded on its own from its exact beat, as far as the
// timeline can show the curve; the mappers stay and take over beyond that.
// The written-out keys are an ordinary curve, so a dump prints them as keys
// in seconds and compiles back to the same bytes.
#pragma once

#include "authoring/ShowModel.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnwick {

// Curve time the timeline can show, in seconds: the show's time from 0 to
// the last clip's end and the local time of every clip.
struct CurveTimeSpan {
    double first = 0.0;
    double last = 0.0;
};

CurveTimeSpan curveTimeSpan(const ShowModel& show);

// Whether the curve repeats on a side and its keys span a period that is no
// whole number of fixed units (1/1024 s), judged on the times the source
// means rather than on their rounding.
bool repeatsOffTheFixedGrid(const CurveRecord& curve);

// The curve's keys with its repeats written out over span, as many whole
// cycles as maxKeys holds; the curve's own keys when it needs none (see the
// top of this file).
std::vector<KeyRecord> writtenOutKeys(const CurveRecord& curve, CurveTimeSpan span, size_t maxKeys = SIZE_MAX);

// The show with the beat repeats of its main section written out, or nothing
// when it has none. The loader's curves run on loading progress, not on the
// music, and stay as written.
std::optional<ShowModel> writeOutBeatRepeats(const ShowModel& show);

}  // namespace tarnwick
