#include "app/offscreen/ExportCommand.h"

#include "app/EmbeddedShow.h"
#include "app/offscreen/ExportPart.h"
#include "app/offscreen/FramePipeline.h"
#include "app/offscreen/FrameRange.h"
#include "app/offscreen/MusicFile.h"
#include "app/offscreen/OffscreenShow.h"
#include "app/offscreen/OutputFile.h"
#include "app/offscreen/ProgressLine.h"
#include "app/offscreen/StopSignals.h"
#include "app/offscreen/VideoEncoder.h"
#include "app/player/AntiAliasing.h"
#include "authoring/ShowDecoder.h"
#include "authoring/ShowFile.h"
#include "authoring/ShowInfo.h"
#include "authoring/ShowModel.h"
#include "platform/audio/MusicDecoder.h"

#include <cstdio>
#include <exception>
#include <ostream>
#include <span>
#include <string>
#include <utility>

namespace tarnwick {

namespace {

// Frames wait in memory at most this many deep for the encoder.
constexpr size_t QUEUED_FRAMES = 4;

// The end of the last clip, in seconds.
double showEnd(const ShowModel& show) { return double(lastClipEnd(show)) / 1024.0; }

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", value);
    return text;
}

Expected<DecodedShow, Error> embeddedShowFile() {
    auto decoded = decodeShowStream(embeddedShow());
    if (!decoded) {
        decoded.error().place.file = "the embedded show";
        return unexpected(std::move(decoded.error()));
    }
    std::span<const uint8_t> bytes = embeddedShow();
    return DecodedShow{ShowFile{ShowFormat::Stream, std::vector<uint8_t>(bytes.begin(), bytes.end())},
                       std::move(*decoded)};
}

// The track is checked as the player checks it, so a track it would refuse
// (damaged, cut short) is refused here too, before any frame is drawn. One
// that ends before the export does is allowed, with a warning: the video's
// sound is silence from there. So are clips that start after it ends.
bool musicUsable(const MusicFile& track, const std::filesystem::path& showPath, const ShowFile& show, double from,
                 double to, std::ostream& err) {
    Expected<MusicSummary, Error> music = checkOggVorbisFile(track.path());
    if (!music) {
        err << "tarnwick: " << describe(music.error());
        if (music.error().kind == ErrorKind::FileMissing) err << " (--music names another file, --no-music exports without sound)";
        err << "\n";
        return false;
    }
    if (!showPath.empty()) {
        for (Error& warning : clipsPastMusic(showPath, show, music->durationSeconds())) {
            warning.message = "warning: " + warning.message;
            err << describe(warning) << "\n";
        }
    }
    const double length = music->durationSeconds();
    if (length <= from) {
        err << "tarnwick: warning: the music " << track.name() << " lasts " << seconds(length)
            << ", the export starts at " << seconds(from) << ": the video is silent\n";
    } else if (length < to - 1e-6) {
        err << "tarnwick: warning: the music " << track.name() << " lasts " << seconds(length)
            << ", the export runs to " << seconds(to) << ": its sound is silent from "
            << seconds(length) << " on\n";
    }
    return true;
}

// Says how an interrupted export ended and gives its exit code.
int interrupted(int signal, size_t written, int32_t fps, const std::filesystem::path& out, std::ostream& err) {
    if (written == 0) {
        err << "tarnwick: interrupted: nothing kept, " << out.string() << " is left as it was\n";
    } else {
        err << "tarnwick: interrupted: kept " << written << " frames (" << seconds(double(written) / fps) << ") in "
            << out.string() << "\n";
    }
    return StopSignals::exitCode(signal);
}

int exportShow(const ExportOptions& options, std::ostream& out, std::ostream& err, bool progressOnTerminal) {
    // From here on Ctrl-C and SIGTERM end the export through the code below,
    // so the encoder is reaped and no temporary file stays.
    StopSignals stop;
    const std::string name = options.show ? options.show->string() : "the embedded show";
    auto show = options.show ? readDecodedShow(*options.show) : embeddedShowFile();
    if (!show) {
        err << "tarnwick: " << describe(show.error()) << "\n";
        return 1;
    }
    const double from = options.from.value_or(0.0);
    const double to = options.to ? *options.to : showEnd(show->model);
    const size_t frames = rangeFrameCount(from, to, double(options.fps));
    if (frames == 0) {
        err << "tarnwick: " << name << ": nothing to export from " << from << " s to " << to
            << " s (the show's clips end at " << showEnd(show->model) << " s; --to sets the end)\n";
        return 1;
    }
    if (frames > MAX_RENDERED_FRAMES) {
        err << "tarnwick: export: from " << from << " s to " << to << " s at " << options.fps
            << " frames a second would be more than " << MAX_RENDERED_FRAMES << " frames\n";
        return 2;
    }
    FrameSpan span{0, frames};
    if (options.part) {
        span = partFrames(frames, *options.part);
        if (span.count == 0) {
            err << "tarnwick: " << name << ": the range has " << frames << " frames, too few for "
                << options.part->count << " parts\n";
            return 1;
        }
    }
    std::optional<MusicFile> music;
    if (options.withMusic) {
        auto chosen = MusicFile::choose(options.music, !options.show);
        if (!chosen) {
            err << "tarnwick: " << describe(chosen.error()) << "\n";
            return 1;
        }
        music.emplace(std::move(*chosen));
    }
    if (music && !musicUsable(*music, options.show.value_or(std::filesystem::path()), show->file, from,
                              from + double(frames) / options.fps, err)) {
        return 1;
    }
    if (auto writable = checkOutputFile(options.out); !writable) {
        err << "tarnwick: " << describe(writable.error()) << "\n";
        return 1;
    }
    auto file = TemporaryOutput::create(options.out);
    if (!file) {
        err << "tarnwick: " << describe(file.error()) << "\n";
        return 1;
    }
    if (stop.received()) return interrupted(stop.received(), 0, options.fps, options.out, err);

    Settings settings = options.settings;
    applyAntiAliasing(chosenOrDefault(options.antiAliasing), settings);
    auto drawn = OffscreenShow::open(show->file.stream, settings);
    if (!drawn) {
        // The stream's errors lie at a byte of it; the surface's lie nowhere.
        Error error = drawn.error();
        if (error.place.offset && options.show) error = inShowFile(std::move(error), name, show->file.format);
        if (error.place.offset && !options.show) error.place.file = name;
        err << "tarnwick: " << describe(error) << "\n";
        return 1;
    }
    if (stop.received()) return interrupted(stop.received(), 0, options.fps, options.out, err);
    OffscreenShow& offscreen = **drawn;
    const int32_t width = offscreen.width(), height = offscreen.height();
    if (evenVideoSide(width) != width || evenVideoSide(height) != height) {
        err << "tarnwick: the picture is " << width << " x " << height << "; the video is " << evenVideoSide(width)
            << " x " << evenVideoSide(height) << ", since H.264 as every player takes it needs even sides\n";
    }
    VideoRequest request{options.out, file->path(), width, height, options.fps, options.crf, frames,
                         std::nullopt, from};
    if (music) request.music = music->path();
    std::string what = "export";
    if (options.part) {
        request.frames = span.count;
        request.timeOffset = double(span.first) / double(options.fps);
        request.comment = stampText({*options.part, span, frames, options.fps, from, options.crf});
        what += " part " + std::to_string(options.part->index) + "/" + std::to_string(options.part->count);
    }
    auto encoder = VideoEncoder::start(request);
    if (!encoder) {
        err << "tarnwick: " << describe(encoder.error()) << "\n";
        return 1;
    }
    FramePipeline pipeline([&](size_t, std::vector<uint8_t>& frame) { return (*encoder)->write(frame); }, 1,
                           QUEUED_FRAMES);
    ProgressLine progress(err, progressOnTerminal, what, span.count);
    const std::vector<double> times = rangeFrameTimes(from, to, double(options.fps));
    offscreen.drawFrames(std::span(times).subspan(span.first, span.count), [&](std::vector<uint8_t>& frame) {
        if (stop.received()) return false;
        if (!pipeline.push(std::exchange(frame, pipeline.recycled()))) return false;
        progress.update(pipeline.written());
        return true;
    });
    // The frames drawn are encoded and the file completed, also when
    // interrupted; a second signal asks not to wait for that.
    Expected<void, Error> written = pipeline.finish();
    Expected<void, Error> finished = (*encoder)->finish([&] { return stop.count() > 1; });
    progress.finish(pipeline.written());
    // An encoder given no frame, or killed by that second signal, leaves
    // nothing worth keeping.
    if (stop.received() && (pipeline.written() == 0 || !finished))
        return interrupted(stop.received(), 0, options.fps, options.out, err);
    if (!written || !finished) {
        err << "tarnwick: " << describe(!written ? written.error() : finished.error()) << "\n";
        return 1;
    }
    if (auto replaced = file->replaceOutput(); !replaced) {
        err << "tarnwick: " << describe(replaced.error()) << "\n";
        return 1;
    }
    if (stop.received()) return interrupted(stop.received(), pipeline.written(), options.fps, options.out, err);
    out << options.out.string() << "\n";
    return 0;
}

}  // namespace

int exportCommand(const ExportOptions& options, std::ostream& out, std::ostream& err, bool progressOnTerminal) {
    // Whatever fails on the way unwinds through the owners of the encoder and
    // the temporary file, which kill the one and remove the other.
    try {
        return exportShow(options, out, err, progressOnTerminal);
    } catch (const std::exception& failure) {
        err << "tarnwick: export failed: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace tarnwick
