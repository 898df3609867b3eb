/*
 * Turns the play, render and export command lines into option structs, checking the combinations
 * their option tables cannot express. Each parser returns early on --help and shares readSettings
 * and readAntiAliasing for the display settings. For render it also computes the frame times: one
 * time, a range from FrameRange, or a contact sheet's evenly spaced times. The output name may
 * carry a frame-number mark, a run of # or a %d or %0Nd. splitFrameName checks that mark, and
 * framePath later fills it in for each frame.
 */
#include "app/cli/ShowOptions.h"

#include "app/cli/CommandTables.h"
#include "app/offscreen/FrameRange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnwick {

namespace {

Unexpected<Error> usage(ErrorKind kind, const std::string& option, std::string message) {
    return unexpectedError(kind, std::move(message), ErrorPlace::atOption(option));
}

// The settings options given, over the dialog's defaults. True when any
// was given.
bool readSettings(const ParsedOptions& parsed, Settings& settings) {
    // When --aspect is absent the ratio is taken after width and height are read, so --width 1280
    // --height 720 gives about 1.78. --ms-linear is true only for exactly 1. The result also
    // counts --anti-aliasing and --sampling, which are read elsewhere, so any of these keeps
    // play's setup dialog away.
    bool given = false;
    if (parsed.has("--width")) settings.width = int32_t(parsed.integer("--width"));
    if (parsed.has("--height")) settings.height = int32_t(parsed.integer("--height"));
    if (parsed.has("--quality")) settings.quality = int32_t(parsed.integer("--quality"));
    settings.aspectRatio = parsed.has("--aspect") ? float(parsed.number("--aspect"))
                                                  : resolutionAspect(settings.width, settings.height);
    if (parsed.has("--ms-linear")) settings.msLinear = parsed.number("--ms-linear") == 1;
    for (const char* name :
         {"--width", "--height", "--quality", "--anti-aliasing", "--sampling", "--aspect", "--ms-linear"}) {
        given = given || parsed.has(name);
    }
    return given;
}

// --anti-aliasing, or --sampling as its spelling in samples; nothing when
// neither is given.
Expected<std::optional<AntiAliasing>, Error> antiAliasingGiven(const ParsedOptions& parsed) {
    // Both together are refused at --sampling, before either value is read.
    if (parsed.has("--anti-aliasing") && parsed.has("--sampling")) {
        return usage(ErrorKind::BadUsage, "--sampling", "give either --anti-aliasing or --sampling, not both");
    }
    const char* given = parsed.has("--anti-aliasing") ? "--anti-aliasing" : "--sampling";
    if (!parsed.has(given)) return std::optional<AntiAliasing>();
    // The choices' values: samples a pixel, 1 for the pass.
    switch (int32_t(parsed.number(given))) {
    // The number is truncated to an integer: 1 picks the post-process pass, 2 and 4 multisampling,
    // and anything else, such as 0, 3 or 8, turns anti-aliasing off.
    case 1: return std::optional(AntiAliasing::PostProcess);
    case 2: return std::optional(AntiAliasing::Multisample2x);
    case 4: return std::optional(AntiAliasing::Multisample4x);
    default: return std::optional(AntiAliasing::Off);
    }
}

// The anti-aliasing given, also set in settings; nothing when none is.
Expected<std::optional<AntiAliasing>, Error> readAntiAliasing(const ParsedOptions& parsed, Settings& settings) {
    // A refusal is passed on with settings untouched; a choice is applied to settings and also
    // returned.
    auto given = antiAliasingGiven(parsed);
    if (given && *given) applyAntiAliasing(**given, settings);
    return given;
}

// render writes PNG files only; another extension would promise a format it
// does not get.
std::optional<Unexpected<Error>> notPng(const std::string& option, const std::filesystem::path& path) {
    constexpr const char* PNG[] = {".png"};
    if (hasExtension(path, PNG)) return std::nullopt;
    return usage(ErrorKind::BadOptionValue, option,
                 option + " writes PNG files (.png), not '" + path.filename().string() + "'");
}

// --contact-sheet PATH --from A --to B --every S: one frame every S seconds
// from A, up to B.
Expected<RenderOptions, Error> contactSheetTimes(RenderOptions options, const ParsedOptions& parsed) {
    // The other render forms' frame options are refused first, before the path and the three
    // needed options are checked.
    for (const char* other : {"--out", "--time", "--fps"}) {
        if (parsed.has(other)) {
            return usage(ErrorKind::BadUsage, other,
                         "--contact-sheet takes --from, --to and --every, not --out, --time or --fps");
        }
    }
    if (auto wrong = notPng("--contact-sheet", *options.contactSheet)) return *wrong;
    for (const char* needed : {"--from", "--to", "--every"}) {
        if (!parsed.has(needed))
            return usage(ErrorKind::BadUsage, needed, "--contact-sheet needs --from A --to B --every S");
    }
    const double from = parsed.number("--from"), to = parsed.number("--to"), every = parsed.number("--every");
    // Equal --from and --to are allowed here and give a single frame; the range form needs --to
    // after --from.
    if (to < from) return usage(ErrorKind::BadUsage, "--to", "--to must not be before --from");
    if (every <= 0) return usage(ErrorKind::BadOptionValue, "--every", "--every must be more than 0 seconds");
    // The 1e-6 absorbs rounding in the division: --from 0 --to 0.3 --every 0.1 divides to
    // 2.9999999999999996, and without it floor would give 2 and drop the frame at 0.3. With it the
    // count is 4, at 0, 0.1, 0.2 and 0.3.
    double frames = std::floor((to - from) / every + 1e-6) + 1;
    if (frames > double(MAX_SHEET_FRAMES)) {
        return usage(ErrorKind::BadUsage, "--every",
                     "a contact sheet holds at most " + std::to_string(MAX_SHEET_FRAMES) + " frames");
    }
    // Each time is from plus a multiple of every, not a running sum, so rounding does not build up
    // frame by frame.
    for (size_t i = 0; i < size_t(frames); ++i) options.times.push_back(from + double(i) * every);
    return options;
}

}  // namespace

// --help returns before any other check. The dialog is shown only when neither --no-dialog nor any
// settings, anti-aliasing or display option is given.
Expected<PlayOptions, Error> parsePlayOptions(std::span<const std::string> args) {
    auto parsed = parseOptions(PLAY_COMMAND, args);
    if (!parsed) return unexpected(std::move(parsed.error()));
    PlayOptions options;
    options.help = parsed->help();
    if (options.help) return options;
    if (parsed->has("SHOW")) options.project = parsed->text("SHOW");
    if (parsed->has("--music")) options.music = parsed->text("--music");
    options.watch = parsed->has("--watch");
    options.noMusic = parsed->has("--no-music");
    options.allowSilence = parsed->has("--allow-silence");
    if (parsed->has("--start")) options.startSeconds = parsed->number("--start");
    if (parsed->has("--fullscreen") && parsed->has("--windowed")) {
        return usage(ErrorKind::BadUsage, "--windowed", "give either --fullscreen or --windowed, not both");
    }
    const bool display = parsed->has("--fullscreen") || parsed->has("--windowed");
    if (display) options.settings.fullScreen = parsed->has("--fullscreen");
    const bool settings = readSettings(*parsed, options.settings);
    auto antiAliasing = readAntiAliasing(*parsed, options.settings);
    if (!antiAliasing) return unexpected(std::move(antiAliasing.error()));
    options.antiAliasing = *antiAliasing;
    options.showDialog = !parsed->has("--no-dialog") && !settings && !display;
    // Without SHOW the embedded show is played, which has no file for a watcher to follow.
    if (options.watch && !options.project) {
        return usage(ErrorKind::BadUsage, "--watch",
                     "--watch needs a SHOW file (or --project FILE): the built-in show has no file to watch");
    }
    return options;
}

Expected<RenderOptions, Error> parseRenderOptions(std::span<const std::string> args) {
    auto parsed = parseOptions(RENDER_COMMAND, args);
    if (!parsed) return unexpected(std::move(parsed.error()));
    RenderOptions options;
    options.help = parsed->help();
    if (options.help) return options;
    if (parsed->has("SHOW")) options.project = parsed->text("SHOW");
    readSettings(*parsed, options.settings);
    auto antiAliasing = readAntiAliasing(*parsed, options.settings);
    if (!antiAliasing) return unexpected(std::move(antiAliasing.error()));
    options.antiAliasing = *antiAliasing;
    if (parsed->has("--contact-sheet")) {
        options.contactSheet = parsed->text("--contact-sheet");
        // The contact sheet returns from its own checks, so none of the --out checks below apply
        // to it.
        return contactSheetTimes(options, *parsed);
    }
    if (!parsed->has("--out")) return usage(ErrorKind::BadUsage, "--out", "render needs --out PATH");
    options.out = parsed->text("--out");
    if (auto wrong = notPng("--out", options.out)) return *wrong;
    // marked tells whether the file name holds a frame-number mark; a malformed mark is refused
    // here.
    auto marked = checkFrameName(options.out, "--out");
    if (!marked) return unexpected(std::move(marked.error()));
    if (parsed->has("--every")) {
        return usage(ErrorKind::BadUsage, "--every", "--every goes with --contact-sheet; ranges of files take --fps");
    }
    const bool range = parsed->has("--from") || parsed->has("--to") || parsed->has("--fps");
    if (parsed->has("--time") && range) {
        return usage(ErrorKind::BadUsage, "--time", "give either --time or --from, --to and --fps, not both");
    }
    if (parsed->has("--time")) {
        // One frame goes to exactly the file named, so a name with a number mark is refused rather
        // than numbered.
        if (*marked) {
            return usage(ErrorKind::BadUsage, "--out",
                         "--time draws one frame into the file named; a # or %d in the name numbers the frames "
                         "of a range");
        }
        options.times.push_back(parsed->number("--time"));
        return options;
    }
    for (const char* needed : {"--from", "--to", "--fps"}) {
        if (!parsed->has(needed)) {
            // The error is placed at the first missing range option when any was given, otherwise
            // at --time, since nothing says which form was meant.
            return usage(ErrorKind::BadUsage, range ? needed : "--time",
                         "render needs --time SECONDS, or --from A --to B --fps N");
        }
    }
    const double from = parsed->number("--from"), to = parsed->number("--to");
    const auto fps = double(parsed->integer("--fps"));
    if (to <= from) return usage(ErrorKind::BadUsage, "--to", "--to must be after --from");
    // The count is checked before any times are built.
    if (rangeFrameCount(from, to, fps) > MAX_RENDERED_FRAMES) {
        return usage(ErrorKind::BadUsage, "--fps",
                     "the range would give more than " + std::to_string(MAX_RENDERED_FRAMES) + " frames");
    }
    options.times = rangeFrameTimes(from, to, fps);
    options.firstFrameNumber = firstFrameNumber(from, fps);
    return options;
}

// A height of 0 or less gives 1 rather than dividing by it.
float resolutionAspect(int32_t width, int32_t height) { return height > 0 ? float(width) / float(height) : 1.0f; }

bool hasExtension(const std::filesystem::path& path, std::span<const char* const> extensions) {
    // The extension keeps its dot and is lowercased before the search, so entries must be
    // lowercase with a dot, like ".png". A name with no extension gives an empty one.
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::ranges::find(extensions, extension, [](const char* e) { return std::string_view(e); }) !=
           extensions.end();
}

namespace {

// A file name split at its number mark.
struct FrameName {
    std::string before;
    std::string after;
    // The digits the number is padded to; 0 without a mark.
    int width = 0;
    bool marked = false;
};

// The longest mark honoured; a frame number has at most 19 digits.
constexpr int MOST_DIGITS = 19;

// Copies ordinary characters to before until the first mark and to after once it is seen. A run of
// # is a mark whose length, capped at 19, is the width, so "frame-####.png" gives "frame-", 4 and
// ".png". %% copies one %, %d gives width 1 (no padding) and %0Nd gives width N. A second mark of
// either kind is refused.
Expected<FrameName, Error> splitFrameName(const std::string& name, const std::string& option) {
    FrameName split;
    std::string* side = &split.before;
    auto refuse = [&](std::string why) {
        return usage(ErrorKind::BadOptionValue, option, option + " '" + name + "': " + std::move(why));
    };
    for (size_t i = 0; i < name.size();) {
        size_t end = i + 1;
        int width = 0;
        if (name[i] == '#') {
            while (end < name.size() && name[end] == '#') ++end;
            width = int(std::min<size_t>(end - i, MOST_DIGITS));
        } else if (name[i] == '%') {
            if (end < name.size() && name[end] == '%') {
                *side += '%';
                i = end + 1;
                continue;
            }
            const bool padded = end < name.size() && name[end] == '0';
            if (padded) ++end;
            const size_t digits = end;
            while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
            // Refuses a 0 with no digits after it (%0d), digits without a leading 0 (%5d), and a %
            // that does not end in d, including one at the end of the name.
            if (padded == (end == digits) || end >= name.size() || name[end] != 'd') {
                return refuse("a % in the name is %d or %0Nd for the frame number, or %% for a %");
            }
            width = 1;
            // At most three digits are read, enough to refuse any width above 19: %020d reads 20,
            // and %000d reads 0, both refused below.
            if (padded) std::from_chars(name.data() + digits, name.data() + std::min(end, digits + 3), width);
            if (width < 1 || width > MOST_DIGITS) {
                return refuse("the frame number has at most " + std::to_string(MOST_DIGITS) + " digits");
            }
            ++end;
        } else {
            *side += name[i];
            i = end;
            continue;
        }
        if (split.marked) return refuse("the name marks the frame number twice");
        split.marked = true;
        split.width = width;
        side = &split.after;
        i = end;
    }
    return split;
}

}  // namespace

Expected<bool, Error> checkFrameName(const std::filesystem::path& out, const std::string& option) {
    // Only the last path component is checked, so a # or % in a folder name is left alone.
    auto split = splitFrameName(out.filename().string(), option);
    if (!split) return unexpected(std::move(split.error()));
    return split->marked;
}

std::filesystem::path framePath(const std::filesystem::path& out, int64_t number, int64_t lastNumber) {
    // The unchecked dereference needs out to have passed checkFrameName; for a marked name
    // lastNumber is not used.
    FrameName split = *splitFrameName(out.filename().string(), "--out");
    // An unmarked name gets the number after a dash, padded to four digits or to lastNumber's
    // length if longer: "shot.png" with 7 of 120 gives "shot-0007.png", and 7 of 12345 gives
    // "shot-00007.png".
    if (!split.marked) {
        split.before = out.stem().string() + "-";
        split.after = out.extension().string();
        split.width = std::max<int>(4, int(std::to_string(lastNumber).size()));
    }
    std::string digits = std::to_string(number);
    // Padding only adds zeros; a number longer than the width is written whole, so "f-##.png" with
    // 123 gives "f-123.png".
    if (int(digits.size()) < split.width) digits.insert(0, size_t(split.width) - digits.size(), '0');
    std::filesystem::path path = out;
    path.replace_filename(split.before + digits + split.after);
    return path;
}

}  // namespace tarnwick

namespace tarnwick {

// --from and --to are each optional and are compared only when both are given.
Expected<ExportOptions, Error> parseExportOptions(std::span<const std::string> args) {
    auto parsed = parseOptions(EXPORT_COMMAND, args);
    if (!parsed) return unexpected(std::move(parsed.error()));
    ExportOptions options;
    options.help = parsed->help();
    if (options.help) return options;
    if (parsed->has("SHOW")) options.show = parsed->text("SHOW");
    options.out = parsed->text("--out");
    if (parsed->has("--fps")) options.fps = int32_t(parsed->integer("--fps"));
    if (parsed->has("--crf")) options.crf = int32_t(parsed->integer("--crf"));
    options.from = parsed->optionalNumber("--from");
    options.to = parsed->optionalNumber("--to");
    if (parsed->has("--music") && parsed->has("--no-music")) {
        return usage(ErrorKind::BadUsage, "--no-music", "give --music FILE or --no-music, not both");
    }
    if (parsed->has("--music")) options.music = parsed->text("--music");
    options.withMusic = !parsed->has("--no-music");
    // A part is always silent: --music is refused with it and withMusic is cleared, so --part
    // needs no --no-music.
    if (parsed->has("--part")) {
        auto part = parsePartNumber(parsed->text("--part"));
        if (!part) return unexpected(std::move(part.error()));
        if (parsed->has("--music")) {
            return usage(ErrorKind::BadUsage, "--music",
                         "a part is a video without sound: tarnwick join adds the music once for the whole range");
        }
        options.part = *part;
        options.withMusic = false;
    }
    readSettings(*parsed, options.settings);
    auto antiAliasing = readAntiAliasing(*parsed, options.settings);
    if (!antiAliasing) return unexpected(std::move(antiAliasing.error()));
    options.antiAliasing = *antiAliasing;
    if (!hasExtension(options.out, VIDEO_EXTENSIONS)) {
        return usage(ErrorKind::BadOptionValue, "--out",
                     "export writes .mp4, .mkv or .mov files, not '" + options.out.filename().string() + "'");
    }
    if (options.from && options.to && *options.to <= *options.from) {
        return usage(ErrorKind::BadUsage, "--to", "--to must be after --from");
    }
    return options;
}

}  // namespace tarnwick
