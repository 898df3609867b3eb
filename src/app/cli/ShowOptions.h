// ShowOptions: the options of the play and render commands, read from the
// command line and checked before anything opens.
#pragma once

#include "app/offscreen/ExportPart.h"
#include "base/Error.h"
#include "base/Expected.h"
#include "project/Settings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct PlayOptions {
    // The embedded show when not given.
    std::optional<std::filesystem::path> project;
    std::filesystem::path music = "Tarnwick.ogg";
    // Settings on the command line replace the dialog, as --no-dialog does.
    bool showDialog = true;
    Settings settings;
    bool help = false;
    // Reload the show whenever its files change.
    bool watch = false;
    // Where playing starts, in seconds.
    double startSeconds = 0;
    // Play on the silent clock without opening the track; allowSilence only
    // when the track is missing.
    bool noMusic = false;
    bool allowSilence = false;
};

struct RenderOptions {
    std::optional<std::filesystem::path> project;
    std::filesystem::path out;
    // Show times in seconds, in order; one PNG each.
    std::vector<double> times;
    // Set: the frames go into this one PNG grid instead of files of their own.
    std::optional<std::filesystem::path> contactSheet;
    Settings settings;
    bool help = false;
};

// Read by the commands' option tables (app/cli/CommandTables.h); a command line
// that cannot be understood is an error naming the option in place.option.
Expected<PlayOptions, Error> parsePlayOptions(std::span<const std::string> args);
Expected<RenderOptions, Error> parseRenderOptions(std::span<const std::string> args);

// Where frame number index of a sequence of count frames goes: out with the
// zero-padded number before its extension ("shot.png" -> "shot-0007.png").
// A single frame goes to out itself.
std::filesystem::path framePath(const std::filesystem::path& out, size_t index, size_t count);

inline constexpr size_t MAX_RENDERED_FRAMES = 1'000'000;
// Beyond this a sheet would be too large to look at, or to hold in memory.
inline constexpr size_t MAX_SHEET_FRAMES = 1000;

}  // namespace tarnwick

namespace tarnwick {

// export [SHOW] --out VIDEO [--fps N] [--width W --height H] [--from A --to B]
// [--crf N] [--music FILE | --no-music] [SETTINGS]
struct ExportOptions {
    // The embedded show when not given.
    std::optional<std::filesystem::path> show;
    std::filesystem::path out;
    int32_t fps = 25;
    std::optional<double> from, to;
    int32_t crf = 18;
    std::filesystem::path music = "Tarnwick.ogg";
    bool withMusic = true;
    // Only this piece of the range, as a video without sound.
    std::optional<PartNumber> part;
    Settings settings;
    bool help = false;
};

// The video containers export writes, by extension.
inline constexpr const char* VIDEO_EXTENSIONS[] = {".mp4", ".mkv", ".mov"};

Expected<ExportOptions, Error> parseExportOptions(std::span<const std::string> args);

}  // namespace tarnwick
