// Pick: which clip drew a pixel of the preview. The frame is drawn again
// with the tracks up to each one in turn (the frame code draws clips in
// track order, so each prefix is what the screen held after that track);
// the last track whose drawing changed the pixel drew it. This reuses the
// frame code as it is: no second, id-writing way of drawing every operator.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tarnwick {

class Project;

using Rgba = std::array<uint8_t, 4>;

// afterTrack[k] is the pixel with tracks 0 to k drawn; the last k where it
// differs from the one before (a black, empty frame before track 0), or -1
// when no track changed it.
int32_t drawingTrack(std::span<const Rgba> afterTrack);

// The pixel at x, y (from the top left) of frames drawn with each prefix of
// the project's tracks at show time t, into frame buffer 0 at its current
// viewport; the project's tracks are all back in place afterwards.
int32_t pickTrack(Project& project, float t, int32_t x, int32_t y, int32_t height);

}  // namespace tarnwick
