// Loudness: the figures a mastered track is judged by, integrated loudness
// (ITU-R BS.1770-4 / EBU R128, K-weighted and gated) and true peak, so the
// music can be checked by measurement since no one here listens to it.
#pragma once

#include "synth/StereoBuffer.h"

namespace tarnwick::synth {

// LUFS; -inf for silence (every block below the absolute gate of -70 LUFS).
double integratedLoudness(const StereoBuffer& buffer, float sampleRate);

// The highest peak of either channel between samples as well as on them,
// found by four times oversampling, in dB relative to full scale (dBTP).
double truePeakDb(const StereoBuffer& buffer);

// The highest absolute sample of either channel, in dBFS.
double samplePeakDb(const StereoBuffer& buffer);

}  // namespace tarnwick::synth
