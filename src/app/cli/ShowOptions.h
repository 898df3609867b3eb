// ShowOptions: the options of the play and render commands, read from the
// command line and checked before anything opens.
#pragma once

#include "app/offscreen/ExportPart.h"
#include "app/player/AntiAliasing.h"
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
    // Not given: the embedded show plays its own music, a show from a file
    // Tarnwick.ogg in the current directory.
    std::optional<std::filesystem::path> music;
    // Settings on the command line replace the dialog, as --no-dialog does.
    bool showDialog = true;
    Settings settings;
    // --anti-aliasing or --sampling, already in settings; when neither is
    // given the command takes the driver's default (defaultAntiAliasing).
    std::optional<AntiAliasing> antiAliasing;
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
    // Set for a range: the number of its first frame, the frames after it
    // counting on (framePath).
    std::optional<int64_t> firstFrameNumber;
    // Set: the frames go into this one PNG grid instead of files of their own.
    std::optional<std::filesystem::path> contactSheet;
    Settings settings;
    // --anti-aliasing or --sampling, already in settings; when neither is
    // given the command takes the driver's default (defaultAntiAliasing).
    std::optional<AntiAliasing> antiAliasing;
    bool help = false;
};

// Read by the commands' option tables (app/cli/CommandTables.h); a command line
// that cannot be understood is an error naming the option in place.option.
Expected<PlayOptions, Error> parsePlayOptions(std::span<const std::string> args);
Expected<RenderOptions, Error> parseRenderOptions(std::span<const std::string> args);

// The aspect ratio that frames a picture of this size undistorted, as the
// settings take it when no aspect is chosen: 16/9 for 1280 x 720.
float resolutionAspect(int32_t width, int32_t height);

// Checks the number mark in out's file name: one run of '#' or one printf
// "%d" or "%0Nd" ("%%" stands for a '%'). Anything else after a '%', or two
// marks, is refused (BadOptionValue placed at option). The name is never
// handed to printf. True when the name carries a mark.
Expected<bool, Error> checkFrameName(const std::filesystem::path& out, const std::string& option);
// Where frame number of a range goes: at the mark of out's file name,
// zero-padded to the run's length or N; without a mark, "-" and the number
// before the extension, padded to 4 digits or to lastNumber's ("shot.png"
// -> "shot-0250.png"). out must pass checkFrameName.
std::filesystem::path framePath(const std::filesystem::path& out, int64_t number, int64_t lastNumber);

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
    // Not given: as PlayOptions::music.
    std::optional<std::filesystem::path> music;
    bool withMusic = true;
    // Only this piece of the range, as a video without sound.
    std::optional<PartNumber> part;
    Settings settings;
    // --anti-aliasing or --sampling, already in settings; when neither is
    // given the command takes the driver's default (defaultAntiAliasing).
    std::optional<AntiAliasing> antiAliasing;
    bool help = false;
};

// The video containers export writes, by extension (in any case).
inline constexpr const char* VIDEO_EXTENSIONS[] = {".mp4", ".mkv", ".mov"};

// True when path's extension is one of extensions, which are lower case,
// whatever case path spells it in (".PNG" is ".png").
bool hasExtension(const std::filesystem::path& path, std::span<const char* const> extensions);

Expected<ExportOptions, Error> parseExportOptions(std::span<const std::string> args);

}  // namespace tarnwick
