// SourceWarnings: what is legal in a show source but surely not meant: an
// input of a kind the operator ignores or beyond the inputs it reads, curve
// keys out of time order or no keys at all, a repeat whose period in seconds
// a stream cannot hold, a clip that ends before it starts
// or stands still, a font family that is not installed, a text that runs off
// its canvas, and pictures that must be empty: a zero zoom or scale, a mesh
// generator that makes no face, scenes an instancer ignores, a render clip
// before any render target of its time.
#pragma once

#include "authoring/ShowModel.h"
#include "base/Error.h"

#include <string>
#include <vector>

namespace tarnwick {

// In source order within each kind of check; file:line:column as errors.
std::vector<Error> findWarnings(const ShowModel& show, const std::string& fileName);

// The clips that start at or after the end of a music track musicSeconds
// long, so never show with it: the compiler alone does not know the music,
// so this is asked for by those who do. For a decoded stream (no source
// positions) the place is the file alone.
std::vector<Error> findClipsPastMusic(const ShowModel& show, double musicSeconds, const std::string& fileName);

}  // namespace tarnwick
