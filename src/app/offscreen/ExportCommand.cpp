#include "app/offscreen/ExportCommand.h"

#include "app/EmbeddedShow.h"
#include "app/offscreen/ExportPart.h"
#include "app/offscreen/FramePipeline.h"
#include "app/offscreen/FrameRange.h"
#include "app/offscreen/OffscreenShow.h"
#include "app/offscreen/ProgressLine.h"
#include "app/offscreen/VideoEncoder.h"
#include "authoring/ShowDecoder.h"
#include "authoring/ShowFile.h"
#include "authoring/ShowInfo.h"
#include "authoring/ShowModel.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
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

}  // namespace

int exportCommand(const ExportOptions& options, std::ostream& out, std::ostream& err, bool progressOnTerminal) {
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
    FrameSpan span{0, frames};
    if (options.part) {
        span = partFrames(frames, *options.part);
        if (span.count == 0) {
            err << "tarnwick: " << name << ": the range has " << frames << " frames, too few for "
                << options.part->count << " parts\n";
            return 1;
        }
    }
    if (options.withMusic) {
        std::ifstream music(options.music, std::ios::binary);
        if (!music) {
            err << "tarnwick: cannot read the music " << options.music.string() << ": " << std::strerror(errno)
                << " (--music names another file, --no-music exports without sound)\n";
            return 1;
        }
    }
    auto drawn = OffscreenShow::open(show->file.stream, options.settings);
    if (!drawn) {
        // The stream's errors lie at a byte of it; the surface's lie nowhere.
        Error error = drawn.error();
        if (error.place.offset && options.show) error = inShowFile(std::move(error), name, show->file.format);
        if (error.place.offset && !options.show) error.place.file = name;
        err << "tarnwick: " << describe(error) << "\n";
        return 1;
    }
    OffscreenShow& offscreen = **drawn;
    VideoRequest request{options.out, offscreen.width(), offscreen.height(), options.fps, options.crf, frames,
                         std::nullopt, from};
    if (options.withMusic) request.music = options.music;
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
        if (!pipeline.push(std::exchange(frame, pipeline.recycled()))) return false;
        progress.update(pipeline.written());
        return true;
    });
    Expected<void, Error> written = pipeline.finish();
    Expected<void, Error> finished = (*encoder)->finish();
    progress.finish(pipeline.written());
    if (!written || !finished) {
        err << "tarnwick: " << describe(!written ? written.error() : finished.error()) << "\n";
        return 1;
    }
    out << options.out.string() << "\n";
    return 0;
}

}  // namespace tarnwick
