// The join command: the parts of an export drawn apart (export --part, on
// other processes or machines) put together into one video without
// re-encoding, once they prove to meet, with the music encoded once.
#pragma once

#include "app/cli/ShowOptions.h"
#include "app/offscreen/ExportPart.h"
#include "base/Error.h"
#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct JoinOptions {
    std::vector<std::filesystem::path> parts;
    std::filesystem::path out;
    // The music export takes for a show from a file when none is named.
    std::filesystem::path music = "Tarnwick.ogg";
    bool withMusic = true;
    // Where in the music the video starts; where the parts' range starts
    // when not given.
    std::optional<double> from;
    bool help = false;
};

// join PART... --out VIDEO [--music FILE | --no-music] [--from A]
Expected<JoinOptions, Error> parseJoinOptions(std::span<const std::string> args);

// One part file as the video prober saw it.
struct PartFile {
    std::filesystem::path file;
    PartStamp stamp;
    int32_t width = 0;
    int32_t height = 0;
    std::string codec{};
    // The stream's frame rate as a fraction ("25/1").
    std::string rate{};
    // Frames the file holds, and the time stamp of its first.
    size_t frames = 0;
    double start = 0;
    // False when the container leaves the stream's start unsaid.
    bool containerKnowsStart = true;
};

// Puts parts in frame order and checks that they make one video: each
// holds what its stamp says, all share size, rate, codec, encoder settings
// and range, and together they cover the range once. A BadPart error in
// the offending part's file otherwise.
Expected<void, Error> checkParts(std::vector<PartFile>& parts);

// Reads the command line and joins. Returns the exit code.
int joinCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tarnwick
