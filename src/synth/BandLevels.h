// BandLevels: how loud a track is, frame by frame, in three bands and as a
// whole, for pictures to follow the music itself: low (kick and bass), mid
// (chords and lead), high (hats, claps, air) and the whole mix, each 0 to 1.
// And the few curve keys that draw such a series within a tolerance.
#pragma once

#include "synth/StereoBuffer.h"

#include <vector>

namespace tarnwick::synth {

struct BandSettings {
    float framesPerSecond = 25.0f;
    // Time constants: a level rises within attack and falls over release,
    // so a hit reads as a pulse on screen rather than a one-frame blip.
    float attackSeconds = 0.01f;
    float releaseSeconds = 0.3f;
    // Each series is scaled so that this share of its frames lies at or
    // below 1: a loud moment is near 1, and only the loudest clip at it.
    float loudShare = 0.99f;
};

struct BandLevels {
    float framesPerSecond = 25.0f;
    // One value a frame, frame n at time n / framesPerSecond; all as long.
    std::vector<float> low;
    std::vector<float> mid;
    std::vector<float> high;
    std::vector<float> whole;
};

// The edges of the bands, in Hz.
inline constexpr float LOW_BAND_TOP = 180.0f;
inline constexpr float MID_BAND_BOTTOM = 250.0f;
inline constexpr float MID_BAND_TOP = 4000.0f;
inline constexpr float HIGH_BAND_BOTTOM = 5000.0f;
// The quietest loud level a band is scaled to, against the whole mix's.
inline constexpr float BAND_FLOOR_DB = -24.0f;

BandLevels analyseBands(const StereoBuffer& track, float sampleRate, const BandSettings& settings = {});

struct CurveKey {
    // Seconds.
    float time = 0.0f;
    float value = 0.0f;
};

// Keys at some of the frames, the first and last always among them, such
// that straight lines between them pass within tolerance of every value.
std::vector<CurveKey> simplifyCurve(const std::vector<float>& values, float framesPerSecond, float tolerance);

}  // namespace tarnwick::synth
