/*
 * Joins part files written by export --part into one video without encoding again. joinParts
 * probes each named file with ffprobe into a PartFile. checkParts checks each part's packets
 * against its own stamp and its settings against the first part, sorts the parts by first frame
 * and proves they cover the range exactly. writeConcatList then lists them in that order for
 * ffmpeg to copy, with music when asked. parseJoinOptions gathers every positional argument as a
 * part, and joinCommand ties parsing, help and joining together.
 */
#include "app/offscreen/JoinCommand.h"

#include "app/cli/CommandTables.h"
#include "app/offscreen/ChildProgram.h"
#include "app/offscreen/VideoEncoder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

// Errors about a part's content, reported at that part's file.
Unexpected<Error> refuse(const fs::path& part, std::string message) {
    return unexpectedError(ErrorKind::BadPart, std::move(message), ErrorPlace::inFile(part.string()));
}

// Half-open like the stamps: frames(83, 166) gives "frames [83, 166)".
std::string frames(size_t first, size_t end) {
    return "frames [" + std::to_string(first) + ", " + std::to_string(end) + ")";
}

// Two decimals, so 3.36 reads "3.36 s".
std::string secondsText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", value);
    return text;
}

// The row of an option that takes a value, so its value is not taken for a part.
bool takesValue(const std::string& arg) {
    // An --opt=value argument already holds its value, so the next argument stays free to be a
    // part. Otherwise a flag takes a value when some non-positional row of the join table that has
    // a value name carries it as name or alias.
    if (arg.find('=') != std::string::npos) return false;
    for (const OptionRow* row : tableRows(JOIN_COMMAND)) {
        if (!row->positional() && row->valueName && (arg == row->name || (row->alias && arg == row->alias))) {
            return true;
        }
    }
    return false;
}

// Microseconds, the unit of the concat list's times. Each part's duration
// is the difference of two rounded ends, so the sum never drifts from the
// range's frame times.
long long microseconds(double seconds) { return std::llround(seconds * 1e6); }

// Whole seconds, a dot and six digits of microseconds: 3320000 becomes "3.320000".
std::string listTime(long long microseconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%06lld", microseconds / 1'000'000, microseconds % 1'000'000);
    return text;
}

// A path inside single quotes, as the concat list reads it.
std::string quoted(const fs::path& path) {
    // The path is made absolute because the list is written in /tmp and the concat demuxer
    // resolves relative names from the list's own directory. A quote inside the path closes the
    // quoting, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
    std::string text = "'";
    for (char c : fs::absolute(path).string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Filesystem errors from exists and is_regular_file go to the error_code instead of throwing, so
// an unreadable path reads as missing.
Expected<PartFile, Error> probePart(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return unexpectedError(ErrorKind::FileMissing, "no such part", ErrorPlace::inFile(file.string()));
    if (!fs::is_regular_file(file, error)) {
        return unexpectedError(ErrorKind::NotAFile, "a part must be a video file", ErrorPlace::inFile(file.string()));
    }
    // Every packet's time stamp: Matroska without B-frames stores no
    // decoding times, and ffprobe then gives the stream no start time.
    ProgramRun probe = runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "stream=codec_name,width,height,r_frame_rate,start_time:format_tags=comment:packet=pts_time",
                                   "-of", "default=noprint_wrappers=1", file.string()});
    // A non-empty startFailure means ffprobe never ran at all, as opposed to running and failing.
    if (!probe.startFailure.empty()) {
        return unexpectedError(ErrorKind::EncoderFailed, "cannot start ffprobe, which reads the parts: " +
                                                             probe.startFailure + " (it comes with the ffmpeg package)");
    }
    if (probe.exitCode != 0) return refuse(file, "not a video ffprobe can read: " + probe.lastErrorLine());
    std::map<std::string, std::string> fields;
    size_t packets = 0;
    double earliest = INFINITY;
    size_t start = 0;
    // Reads key=value lines. A last line without a newline ends at the end of the text, and lines
    // without '=' are skipped.
    while (start < probe.out.size()) {
        size_t end = std::min(probe.out.find('\n', start), probe.out.size());
        std::string line = probe.out.substr(start, end - start);
        start = end + 1;
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        // Matroska keeps tag names in capitals.
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Only the first video stream is selected, so each pts_time line is one of its packets and
        // counts as a frame. The smallest readable time is the part's first time stamp; packets
        // with unreadable times still count.
        if (key == "pts_time") {
            ++packets;
            char* end = nullptr;
            double time = std::strtod(line.c_str() + equals + 1, &end);
            if (end != line.c_str() + equals + 1) earliest = std::min(earliest, time);
            continue;
        }
        // A key seen again keeps its last value.
        fields[key] = line.substr(equals + 1);
    }
    if (!fields.contains("codec_name")) return refuse(file, "holds no video");
    // A missing comment reads as an empty string through operator[], and that is no stamp.
    auto stamp = readStamp(fields["tag:comment"]);
    if (!stamp) return refuse(file, "not a part written by tarnwick export --part: it carries no part stamp");
    PartFile part{file, *stamp};
    // atoi gives 0 where a field is missing or is not a number.
    part.width = std::atoi(fields["width"].c_str());
    part.height = std::atoi(fields["height"].c_str());
    part.codec = fields["codec_name"];
    part.rate = fields["r_frame_rate"];
    part.frames = packets;
    // Stays infinite when no time was readable, which checkOwnFrames then refuses.
    part.start = earliest;
    // ffprobe prints N/A when the container gives no start, and writeConcatList then writes an
    // inpoint for this part.
    part.containerKnowsStart = fields["start_time"] != "N/A";
    return part;
}

// What one part says of itself against what it holds.
Expected<void, Error> checkOwnFrames(const PartFile& part) {
    // The first time stamp must lie near first / fps, counted from the range's first frame and not
    // the show's. A part at 25 fps whose first frame is 84 must start at 3.36 s, within half a
    // frame (0.02 s).
    const PartStamp& stamp = part.stamp;
    if (part.frames != stamp.frames.count) {
        return refuse(part.file, "holds " + std::to_string(part.frames) + " frames where its stamp says " +
                                     std::to_string(stamp.frames.count) + ": it was cut short or changed (export part " +
                                     std::to_string(stamp.part.index) + "/" + std::to_string(stamp.part.count) +
                                     " again)");
    }
    const double expected = double(stamp.frames.first) / double(stamp.fps);
    if (std::abs(part.start - expected) > 0.5 / double(stamp.fps)) {
        return refuse(part.file, "its first frame is stamped " + secondsText(part.start) + " where its " +
                                     frames(stamp.frames.first, stamp.frames.end()) + " start at " + secondsText(expected));
    }
    return {};
}

// What every part must share with the first.
Expected<void, Error> checkAlike(const PartFile& part, const PartFile& first) {
    // Checked in order, and the first difference is reported against the first part's name. The
    // rate compares both the stamped fps and the container's rate text. from is compared exactly,
    // and both values come through the same six-decimal stamp text.
    const std::string firstName = first.file.string();
    if (part.width != first.width || part.height != first.height) {
        return refuse(part.file, std::to_string(part.width) + "x" + std::to_string(part.height) + ", where " +
                                     firstName + " is " + std::to_string(first.width) + "x" +
                                     std::to_string(first.height) + ": the parts of one video have one size");
    }
    if (part.stamp.fps != first.stamp.fps || part.rate != first.rate) {
        return refuse(part.file, std::to_string(part.stamp.fps) + " frames a second, where " + firstName + " has " +
                                     std::to_string(first.stamp.fps) + ": the parts of one video have one rate");
    }
    if (part.codec != first.codec) {
        return refuse(part.file, "encoded as " + part.codec + ", where " + firstName + " is " + first.codec);
    }
    if (part.stamp.crf != first.stamp.crf) {
        return refuse(part.file, "encoded at --crf " + std::to_string(part.stamp.crf) + ", where " + firstName +
                                     " is at " + std::to_string(first.stamp.crf) +
                                     ": the parts of one video share their encoder settings");
    }
    if (part.stamp.rangeFrames != first.stamp.rangeFrames || part.stamp.from != first.stamp.from) {
        return refuse(part.file, "a part of " + std::to_string(part.stamp.rangeFrames) + " frames from " +
                                     secondsText(part.stamp.from) + ", where " + firstName + " is a part of " +
                                     std::to_string(first.stamp.rangeFrames) + " frames from " +
                                     secondsText(first.stamp.from) + ": another range");
    }
    return {};
}

}  // namespace

// Sorts the parts in place by first frame, and joinParts later writes them in that order. Each
// part, the first included, is checked alone and against the first before the spans are walked.
Expected<void, Error> checkParts(std::vector<PartFile>& parts) {
    if (parts.empty()) return unexpectedError(ErrorKind::BadUsage, "join needs the parts to join", ErrorPlace::atOption("PART..."));
    for (const PartFile& part : parts) {
        if (auto own = checkOwnFrames(part); !own) return own;
        if (auto alike = checkAlike(part, parts.front()); !alike) return alike;
    }
    // The sort is stable, so two parts with the same first frame stay in argument order and are
    // then reported as overlapping.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const PartFile& a, const PartFile& b) { return a.stamp.frames.first < b.stamp.frames.first; });
    const size_t total = parts.front().stamp.rangeFrames;
    // covered is the end of the frames seen so far. With 250 frames in parts [0, 83), [83, 166)
    // and [166, 250), leaving out the second stops at the third with frames [83, 166) in no part.
    size_t covered = 0;
    const PartFile* previous = nullptr;
    for (const PartFile& part : parts) {
        const FrameSpan span = part.stamp.frames;
        if (span.first > covered) {
            return refuse(part.file, frames(covered, span.first) + " are in no part: " +
                                         (previous ? "between " + previous->file.string() + " and this one"
                                                   : std::string("this first part starts at frame ") +
                                                         std::to_string(span.first)) +
                                         " (a part is missing)");
        }
        // previous is set here, because covered exceeds span.first only after some part has been
        // walked.
        if (span.first < covered) {
            return refuse(part.file, "overlaps " + previous->file.string() + ": " +
                                         frames(span.first, std::min(covered, span.end())) + " are in both");
        }
        covered = span.end();
        previous = &part;
    }
    // covered cannot pass total: readStamp keeps each part's end within its range, and all parts
    // share the range's frame count.
    if (covered < total) {
        return refuse(parts.back().file, frames(covered, total) + " are in no part: the range has " +
                                             std::to_string(total) + " frames and this last part ends at frame " +
                                             std::to_string(covered) + " (a part is missing)");
    }
    return {};
}

Expected<JoinOptions, Error> parseJoinOptions(std::span<const std::string> args) {
    // The table reads one PART; the others are gathered here and left out.
    JoinOptions options;
    // kept holds what the option table parses: every flag with its value, and only the first
    // positional argument.
    std::vector<std::string> kept;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone '-' is not a flag and counts as a part.
        if (arg.size() > 1 && arg[0] == '-') {
            kept.push_back(arg);
            // Without this step, --out x.mp4 would make x.mp4 a part.
            if (takesValue(arg) && i + 1 < args.size()) kept.push_back(args[++i]);
            continue;
        }
        if (options.parts.empty()) kept.push_back(arg);
        options.parts.emplace_back(arg);
    }
    auto parsed = parseOptions(JOIN_COMMAND, kept);
    if (!parsed) return unexpected(std::move(parsed.error()));
    options.help = parsed->help();
    // With --help no other option is checked.
    if (options.help) return options;
    options.out = parsed->text("--out");
    if (parsed->has("--music")) options.music = parsed->text("--music");
    options.withMusic = !parsed->has("--no-music");
    if (parsed->has("--music") && !options.withMusic) {
        return unexpectedError(ErrorKind::BadUsage, "give either --music or --no-music, not both",
                               ErrorPlace::atOption("--no-music"));
    }
    // Unset means joinParts takes the music start from the stamps.
    options.from = parsed->optionalNumber("--from");
    std::string extension = options.out.extension().string();
    // The extension is compared exactly as given against the allowed list.
    if (std::ranges::find(VIDEO_EXTENSIONS, extension) == std::end(VIDEO_EXTENSIONS)) {
        return unexpectedError(ErrorKind::BadOptionValue,
                               "join writes .mp4, .mkv or .mov files, not '" + options.out.filename().string() + "'",
                               ErrorPlace::atOption("--out"));
    }
    return options;
}

namespace {

// The concat list of the parts in order, each lasting exactly its frames
// from its first time stamp on.
Expected<fs::path, Error> writeConcatList(const std::vector<PartFile>& parts) {
    // mkstemp replaces the Xs in place and creates the file, so the name is unique; the descriptor
    // is closed and the file is reopened by name as a stream.
    char name[] = "/tmp/tarnwick-join-XXXXXX";
    int descriptor = mkstemp(name);
    if (descriptor < 0) {
        return unexpectedError(ErrorKind::FileUnwritable,
                               std::string("cannot create the list of parts: ") + std::strerror(errno));
    }
    close(descriptor);
    std::ofstream list(name);
    // Marks the text as an ffconcat list.
    list << "ffconcat version 1.0\n";
    // The demuxer moves each part's time stamps from the part's own start
    // to where the parts before it end. Where a part's container does not
    // tell its start (Matroska without B-frames stores no decoding times),
    // the in point says it.
    for (const PartFile& part : parts) {
        const FrameSpan span = part.stamp.frames;
        const double fps = double(part.stamp.fps);
        list << "file " << quoted(part.file) << "\n";
        if (!part.containerKnowsStart) list << "inpoint " << listTime(microseconds(part.start)) << "\n";
        // Each duration is the difference of two rounded ends, so the durations add up to the
        // rounded end of the range: at 30 fps, parts [0, 10) and [10, 20) last 0.333333 s and
        // 0.333334 s.
        list << "duration "
             << listTime(microseconds(double(span.end()) / fps) - microseconds(double(span.first) / fps)) << "\n";
    }
    list.close();
    // close flushes the stream, so its state covers the whole write; a list that failed is
    // removed.
    if (!list) {
        std::remove(name);
        return unexpectedError(ErrorKind::FileUnwritable, "cannot write the list of parts", ErrorPlace::inFile(name));
    }
    return fs::path(name);
}

// Every part is probed and checked, and the music opened, before anything is written, so bad input
// fails without leaving files behind.
int joinParts(const JoinOptions& options, std::ostream& out, std::ostream& err) {
    const auto began = std::chrono::steady_clock::now();
    auto fail = [&](const Error& error) {
        err << "tarnwick: " << describe(error) << "\n";
        return 1;
    };
    std::vector<PartFile> parts;
    for (const fs::path& file : options.parts) {
        auto part = probePart(file);
        if (!part) return fail(part.error());
        parts.push_back(std::move(*part));
    }
    if (auto checked = checkParts(parts); !checked) return fail(checked.error());
    if (options.withMusic) {
        std::ifstream music(options.music, std::ios::binary);
        if (!music) {
            err << "tarnwick: cannot read the music " << options.music.string() << ": " << std::strerror(errno)
                << " (--music names another file, --no-music joins without sound)\n";
            return 1;
        }
    }
    // After checkParts all parts share one range, so the first part's stamp speaks for all of
    // them.
    const PartStamp& range = parts.front().stamp;
    // The range's frames at its rate: 250 frames at 25 fps last 10 s.
    const double length = double(range.rangeFrames) / double(range.fps);
    // --from overrides where the music starts; otherwise the stamped range start is used.
    const double from = options.from.value_or(range.from);
    auto list = writeConcatList(parts);
    if (!list) return fail(list.error());
    // Written beside the video under another name and renamed when whole,
    // so a failed join leaves no half video under the name asked for.
    const fs::path partial = options.out.parent_path() /
                             ("." + options.out.stem().string() + "-joining" + options.out.extension().string());
    // -y overwrites any leftover file under the partial name, and -safe 0 lets the concat demuxer
    // accept the absolute quoted paths.
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     "-f",     "concat",       "-safe",    "0",         "-i",    list->string()};
    if (options.withMusic) {
        std::vector<std::string> music = musicArguments(options.music, from, length);
        args.insert(args.end(), music.begin(), music.end());
    }
    // The video is copied as it is, not encoded again.
    args.insert(args.end(), {"-c:v", "copy"});
    // +faststart is an MP4/MOV muxer flag that moves the index to the front of the file, so it is
    // left out for .mkv.
    if (options.out.extension() != ".mkv") args.insert(args.end(), {"-movflags", "+faststart"});
    args.push_back(partial.string());
    ProgramRun joined = runProgram(args);
    // The list is removed whether ffmpeg succeeded or not.
    std::remove(list->c_str());
    if (!joined.succeeded()) {
        std::error_code ignored;
        // Errors while removing the partial file are ignored; the join's own failure is what gets
        // reported.
        fs::remove(partial, ignored);
        std::string why = joined.startFailure.empty() ? joined.lastErrorLine()
                                                      : "cannot start it: " + joined.startFailure;
        return fail(Error{ErrorKind::EncoderFailed, ErrorPlace::inFile(options.out.string()),
                          "ffmpeg could not join the parts: " + why});
    }
    std::error_code renamed;
    // The partial file sits in the same directory as the output, so the rename never crosses file
    // systems.
    fs::rename(partial, options.out, renamed);
    if (renamed) {
        return fail(Error{ErrorKind::FileUnwritable, ErrorPlace::inFile(options.out.string()),
                          "cannot put the joined video in place: " + renamed.message()});
    }
    // The summary goes to err, and out receives only the output path on one line, so a caller can
    // capture it.
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    err << "join: " << parts.size() << (parts.size() == 1 ? " part, " : " parts, ") << range.rangeFrames
        << " frames at " << range.fps << " fps (" << secondsText(length) << "), " << parts.front().width << "x"
        << parts.front().height << " " << parts.front().codec << ", "
        << (options.withMusic ? "music " + options.music.string() + " from " + secondsText(from) : std::string("no music"))
        << ", in " << secondsText(took) << "\n";
    out << options.out.string() << "\n";
    return 0;
}

}  // namespace

int joinCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseJoinOptions(args);
    // Parse errors go through the join command's usage reporting.
    if (!parsed) return usageError(JOIN_COMMAND, parsed.error(), err);
    if (parsed->help) {
        // Help goes to out, and the exit code is 0.
        out << commandHelp(JOIN_COMMAND);
        return 0;
    }
    return joinParts(*parsed, out, err);
}

}  // namespace tarnwick
