/*
 * Turns the argument lists of the play, render and export commands into PlayOptions, RenderOptions
 * or ExportOptions, or into a UsageError holding the first problem found. Each parser walks its
 * words with an ArgumentCursor and passes any option it does not handle itself to
 * parseSettingOption, which fills the shared Settings. Every helper reports through one optional
 * UsageError, and each parse loop stops as soon as that holds a value. Checks that involve several
 * options run only after the loop, once every value is known. framePath then names the file for
 * each frame that render writes.
 */
#include "app/ShowOptions.h"

#include "app/FrameRange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnwick {

namespace {

// Pairs an --aspect spelling with the width-to-height ratio that goes into Settings.aspectRatio;
// for example, "16:9" stores 16/9, about 1.778.
struct AspectName {
    const char* name;
    float value;
};

// The setup dialog's aspect ratios, by the names it shows.
constexpr AspectName ASPECTS[] = {{"4:3", 4.0f / 3.0f}, {"5:4", 1.25f}, {"16:9", 16.0f / 9.0f}, {"16:10", 1.6f}};

// The largest frame side accepted from the command line; the driver may
// allow less, which opening the window reports.
constexpr int32_t MAX_SIDE = 16384;

// Accepts the text only when from_chars consumes all of it. "12" gives 12, while "12px", " 12" or
// an empty string give nullopt, and so does a number beyond int64_t, which from_chars reports as
// out of range.
std::optional<int64_t> parseInteger(const std::string& text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Uses the same whole-text rule for decimals. from_chars reads "inf" and "nan" as doubles, so the
// isfinite test is what turns them away, and "1e400" fails as out of range.
std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Walks the arguments; options that take a value get the next one.
class ArgumentCursor {
public:
    explicit ArgumentCursor(std::span<const std::string> args) : args_(args) {}

    bool atEnd() const { return next_ >= args_.size(); }
    // Has no bounds check of its own, so callers test atEnd first, as every loop and value() do.
    const std::string& take() { return args_[next_++]; }
    // Consumes the next word as the value whatever it looks like. "--width --height" gives width
    // the text "--height", which integerIn then refuses. At the end of the list it records
    // "<option> needs a value" instead.
    std::optional<std::string> value(const std::string& option, std::optional<UsageError>& error) {
        if (atEnd()) {
            error = UsageError{option + " needs a value"};
            return std::nullopt;
        }
        return take();
    }

private:
    std::span<const std::string> args_;
    // Index of the next unread word; it only ever grows.
    size_t next_ = 0;
};

// Both bounds are inclusive, and the message names them: "--quality 7" reads "must be a whole
// number from 0 to 4, not '7'". On failure the caller's field is left untouched.
std::optional<int64_t> integerIn(const std::string& option, const std::string& text, int64_t low, int64_t high,
                                 std::optional<UsageError>& error) {
    std::optional<int64_t> value = parseInteger(text);
    if (!value || *value < low || *value > high) {
        error = UsageError{option + " must be a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not '" + text + "'"};
        return std::nullopt;
    }
    return value;
}

// Reads one settings option into settings. False when option is not one;
// a bad value sets error.
bool parseSettingOption(const std::string& option, ArgumentCursor& cursor, Settings& settings,
                        std::optional<UsageError>& error) {
    // Both spellings write the same field, so whichever of them comes last on the line wins.
    if (option == "--fullscreen" || option == "--windowed") {
        settings.fullScreen = option == "--fullscreen";
        return true;
    }
    // The option is recognised before its value is read, so an option that is not a setting leaves
    // the cursor where it was for the caller.
    const bool takesValue = option == "--width" || option == "--height" || option == "--quality" ||
                            option == "--sampling" || option == "--aspect" || option == "--ms-linear";
    if (!takesValue) return false;
    std::optional<std::string> text = cursor.value(option, error);
    // A missing value has already set error; returning true still counts the option as recognised,
    // so the caller does not also report it as unknown.
    if (!text) return true;
    if (option == "--aspect") {
        // Matching is exact text against the dialog's names, so "16/9" or "1.78" is refused.
        for (const AspectName& aspect : ASPECTS) {
            if (*text == aspect.name) {
                settings.aspectRatio = aspect.value;
                return true;
            }
        }
        error = UsageError{"--aspect must be 4:3, 5:4, 16:9 or 16:10, not '" + *text + "'"};
        return true;
    }
    if (option == "--sampling") {
        std::optional<int64_t> value = parseInteger(*text);
        // Only 0, 2 and 4 pass; 1 and 3 are refused even though they lie between them.
        if (!value || (*value != 0 && *value != 2 && *value != 4)) {
            error = UsageError{"--sampling must be 0, 2 or 4, not '" + *text + "'"};
        } else {
            settings.sampling = int32_t(*value);
        }
        return true;
    }
    if (option == "--width" || option == "--height") {
        if (auto value = integerIn(option, *text, 1, MAX_SIDE, error)) {
            (option == "--width" ? settings.width : settings.height) = int32_t(*value);
        }
    } else if (option == "--quality") {
        if (auto value = integerIn(option, *text, 0, 4, error)) settings.quality = int32_t(*value);
    } else if (auto value = integerIn(option, *text, 0, 1, error)) {
        settings.msLinear = *value == 1;
    }
    return true;
}

// Zero is allowed and negatives are refused. The result is nullopt both for a missing value and
// for a bad one, and error is set in both cases.
std::optional<double> secondsOption(const std::string& option, ArgumentCursor& cursor,
                                    std::optional<UsageError>& error) {
    std::optional<std::string> text = cursor.value(option, error);
    if (!text) return std::nullopt;
    std::optional<double> value = parseNumber(*text);
    if (!value || *value < 0) {
        error = UsageError{option + " must be a number of seconds, 0 or more, not '" + *text + "'"};
        return std::nullopt;
    }
    return value;
}

UsageError unknownOption(const std::string& option) { return UsageError{"unknown option '" + option + "'"}; }

// render writes PNG files only; another extension would promise a format it
// does not get.
std::optional<UsageError> notPng(const std::string& option, const std::filesystem::path& path) {
    // The extension is lowered first, so "Shot.PNG" passes, and a path with no extension fails.
    // Each char goes through unsigned char because tolower on a negative char is undefined.
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") return std::nullopt;
    return UsageError{option + " writes PNG files (.png), not '" + path.filename().string() + "'"};
}

// --contact-sheet PATH --from A --to B --every S: one frame every S seconds
// from A, up to B.
Expected<RenderOptions, UsageError> contactSheetTimes(RenderOptions options, bool outGiven, bool singleOrFps,
                                                      std::optional<double> from, std::optional<double> to,
                                                      std::optional<double> every) {
    // --out, --time and --fps belong to the other render forms, so mixing them in is refused
    // before anything else is checked.
    if (outGiven || singleOrFps) {
        return unexpected(UsageError{"--contact-sheet takes --from, --to and --every, not --out, --time or --fps"});
    }
    if (auto wrong = notPng("--contact-sheet", *options.contactSheet)) return unexpected(*wrong);
    if (!from || !to || !every) return unexpected(UsageError{"--contact-sheet needs --from A --to B --every S"});
    // --to equal to --from is allowed here and gives a single frame.
    if (*to < *from) return unexpected(UsageError{"--to must not be before --from"});
    if (*every <= 0) return unexpected(UsageError{"--every must be more than 0 seconds"});
    // Counts frames with both ends included. The 1e-6 keeps a quotient that lands just under a
    // whole number from dropping the last frame. From 0 to 10 every 2.5: 10/2.5 = 4,
    // floor(4.000001) + 1 = 5 frames, at 0, 2.5, 5, 7.5 and 10.
    double frames = std::floor((*to - *from) / *every + 1e-6) + 1;
    if (frames > double(MAX_SHEET_FRAMES)) {
        return unexpected(UsageError{"a contact sheet holds at most " + std::to_string(MAX_SHEET_FRAMES) + " frames"});
    }
    // Each time is computed as from + i * every rather than as a running sum, so rounding does not
    // build up across the sheet.
    for (size_t i = 0; i < size_t(frames); ++i) options.times.push_back(*from + double(i) * *every);
    return options;
}

}  // namespace

// Options come in any order, and a repeated option overwrites the earlier value.
Expected<PlayOptions, UsageError> parsePlayOptions(std::span<const std::string> args) {
    PlayOptions options;
    ArgumentCursor cursor(args);
    std::optional<UsageError> error;
    while (!cursor.atEnd() && !error) {
        const std::string& option = cursor.take();
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--no-dialog") {
            options.showDialog = false;
        } else if (option == "--project") {
            if (auto path = cursor.value(option, error)) options.project = *path;
        } else if (option == "--music") {
            if (auto path = cursor.value(option, error)) options.music = *path;
        } else if (option == "--watch" || option == "--no-music" || option == "--allow-silence") {
            (option == "--watch" ? options.watch : option == "--no-music" ? options.noMusic : options.allowSilence) = true;
        } else if (option == "--start") {
            if (auto seconds = secondsOption(option, cursor, error)) options.startSeconds = *seconds;
        } else if (parseSettingOption(option, cursor, options.settings, error)) {
            options.showDialog = false;
        } else {
            error = unknownOption(option);
        }
    }
    if (error) return unexpected(*error);
    // --help skips this check, so help still prints when the rest of the line is incomplete.
    if (options.watch && !options.project && !options.help) {
        return unexpected(UsageError{"--watch needs --project FILE: the built-in show has no file to watch"});
    }
    return options;
}

Expected<RenderOptions, UsageError> parseRenderOptions(std::span<const std::string> args) {
    RenderOptions options;
    ArgumentCursor cursor(args);
    std::optional<UsageError> error;
    // These are kept apart from options until the loop ends, because the form of the line (one
    // frame, a range or a sheet) can only be decided once every word is seen.
    std::optional<double> time, from, to, every;
    std::optional<int64_t> fps;
    // Records that --out appeared; the check at the end also refuses an empty path given to it.
    bool outGiven = false;
    while (!cursor.atEnd() && !error) {
        const std::string& option = cursor.take();
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--project") {
            if (auto path = cursor.value(option, error)) options.project = *path;
        } else if (option == "--out") {
            if (auto path = cursor.value(option, error)) {
                options.out = *path;
                outGiven = true;
            }
        } else if (option == "--time") {
            time = secondsOption(option, cursor, error);
        } else if (option == "--from") {
            from = secondsOption(option, cursor, error);
        } else if (option == "--to") {
            to = secondsOption(option, cursor, error);
        } else if (option == "--fps") {
            if (auto text = cursor.value(option, error)) fps = integerIn(option, *text, 1, 1000, error);
        } else if (option == "--contact-sheet") {
            if (auto path = cursor.value(option, error)) options.contactSheet = *path;
        } else if (option == "--every") {
            every = secondsOption(option, cursor, error);
        } else if (!parseSettingOption(option, cursor, options.settings, error)) {
            error = unknownOption(option);
        }
    }
    if (error) return unexpected(*error);
    // With --help no form is checked, so "render --help" prints help even beside missing or
    // clashing options.
    if (options.help) return options;
    // A contact sheet takes precedence over the other forms; time || fps tells it whether --time
    // or --fps was also given, so that it can refuse them.
    if (options.contactSheet) return contactSheetTimes(options, outGiven, time || fps, from, to, every);
    if (!outGiven || options.out.empty()) return unexpected(UsageError{"render needs --out PATH"});
    if (auto wrong = notPng("--out", options.out)) return unexpected(*wrong);
    if (every) return unexpected(UsageError{"--every goes with --contact-sheet; ranges of files take --fps"});
    const bool range = from || to || fps;
    if (time && range) return unexpected(UsageError{"give either --time or --from, --to and --fps, not both"});
    if (time) {
        options.times.push_back(*time);
        return options;
    }
    if (!from || !to || !fps) return unexpected(UsageError{"render needs --time SECONDS, or --from A --to B --fps N"});
    // Unlike a contact sheet, a range must not be empty: B itself is excluded, so A equal to B
    // would draw nothing.
    if (*to <= *from) return unexpected(UsageError{"--to must be after --from"});
    // The count is checked before rangeFrameTimes builds the list of times.
    if (rangeFrameCount(*from, *to, double(*fps)) > MAX_RENDERED_FRAMES) {
        return unexpected(UsageError{"the range would give more than " + std::to_string(MAX_RENDERED_FRAMES) + " frames"});
    }
    options.times = rangeFrameTimes(*from, *to, double(*fps));
    return options;
}

// Numbers the files of a multi-frame render by putting "-" and a zero-padded index before the
// extension. For out "shot.png" with 250 frames, index 7 gives "shot-0007.png". A count of 0 or 1
// returns out unchanged.
std::filesystem::path framePath(const std::filesystem::path& out, size_t index, size_t count) {
    if (count <= 1) return out;
    int digits = 4;
    // Adds a digit for each further power of ten that count - 1 reaches. Count 10000: 9999/10000 =
    // 0, so 4 digits. Count 10001: 1, so 5 digits. Count 100001: 10, then 1, so 6 digits.
    for (size_t rest = (count - 1) / 10000; rest > 0; rest /= 10) ++digits;
    char number[32];
    // %0*zu takes its width from digits, and 32 chars hold "-" plus any size_t index.
    std::snprintf(number, sizeof number, "-%0*zu", digits, index);
    std::filesystem::path path = out;
    // replace_filename keeps the folder of out.
    path.replace_filename(out.stem().string() + number + out.extension().string());
    return path;
}

}  // namespace tarnwick

namespace tarnwick {

// Unlike play and render, this parser also takes the show as one bare word. A second bare word, or
// an unknown word starting with "-", is refused.
Expected<ExportOptions, UsageError> parseExportOptions(std::span<const std::string> args) {
    ExportOptions options;
    ArgumentCursor cursor(args);
    std::optional<UsageError> error;
    bool showGiven = false;
    while (!cursor.atEnd() && !error) {
        const std::string& option = cursor.take();
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--out" || option == "--project" || option == "--music") {
            if (auto path = cursor.value(option, error)) {
                if (option == "--out") {
                    options.out = *path;
                } else if (option == "--music") {
                    options.music = *path;
                } else {
                    options.show = *path;
                    showGiven = true;
                }
            }
        } else if (option == "--no-music") {
            options.withMusic = false;
        } else if (option == "--from") {
            options.from = secondsOption(option, cursor, error);
        } else if (option == "--to") {
            options.to = secondsOption(option, cursor, error);
        } else if (option == "--fps" || option == "--crf") {
            std::optional<std::string> text = cursor.value(option, error);
            std::optional<int64_t> value;
            if (text) {
                // --fps is accepted from 1 to 240 and --crf from 0 to 51; the field is set only
                // when the value passes.
                value = option == "--fps" ? integerIn(option, *text, 1, 240, error)
                                          : integerIn(option, *text, 0, 51, error);
            }
            if (value) (option == "--fps" ? options.fps : options.crf) = int32_t(*value);
        } else if (option == "--fullscreen" || option == "--windowed") {
            error = unknownOption(option);
        } else if (!parseSettingOption(option, cursor, options.settings, error)) {
            if (option.starts_with("-") || showGiven) {
                error = unknownOption(option);
            } else {
                options.show = option;
                showGiven = true;
            }
        }
    }
    if (error) return unexpected(*error);
    if (options.help) return options;
    if (options.out.empty()) return unexpected(UsageError{"export needs --out VIDEO"});
    // The extension is compared as written against the VIDEO_EXTENSIONS list.
    std::string extension = options.out.extension().string();
    if (std::ranges::find(VIDEO_EXTENSIONS, extension) == std::end(VIDEO_EXTENSIONS)) {
        return unexpected(
            UsageError{"export writes .mp4, .mkv or .mov files, not '" + options.out.filename().string() + "'"});
    }
    // The order is checked only when both ends were given; with either one missing, no check is
    // made here.
    if (options.from && options.to && *options.to <= *options.from) {
        return unexpected(UsageError{"--to must be after --from"});
    }
    return options;
}

}  // namespace tarnwick
