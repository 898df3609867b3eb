#include "app/offscreen/RenderFrames.h"

#include "app/offscreen/ContactSheet.h"
#include "app/offscreen/FramePipeline.h"
#include "app/offscreen/OffscreenShow.h"
#include "app/offscreen/ProgressLine.h"
#include "platform/images/PngWriter.h"

#include <algorithm>
#include <ostream>
#include <thread>
#include <utility>

namespace tarnwick {

namespace {

// Frames waiting for an encoder, at most, per encoder.
constexpr size_t QUEUED_PER_WORKER = 2;

int writeContactSheet(OffscreenShow& show, const RenderOptions& options, std::ostream& out, std::ostream& err,
                      bool progressOnTerminal) {
    const size_t count = options.times.size();
    ContactSheet sheet(count, show.width(), show.height());
    ProgressLine progress(err, progressOnTerminal, "contact sheet", count);
    size_t placed = 0;
    show.drawFrames(options.times, [&](std::vector<uint8_t>& frame) {
        sheet.place(placed, frame, options.times[placed]);
        progress.update(++placed);
        return true;
    });
    progress.finish(count);
    const std::filesystem::path& path = *options.contactSheet;
    const ContactSheetLayout& layout = sheet.sheetLayout();
    if (auto written = writePng(path.string(), layout.width, layout.height, sheet.pixels()); !written) {
        err << "tarnwick: " << describe(written.error()) << "\n";
        return 1;
    }
    out << path.string() << "\n";
    return 0;
}

}  // namespace

int writeFrames(OffscreenShow& show, const RenderOptions& options, std::ostream& out, std::ostream& err,
                bool progressOnTerminal) {
    if (options.contactSheet) return writeContactSheet(show, options, out, err, progressOnTerminal);
    const size_t count = options.times.size();
    // PNG encoding is the slow half; it gets every core, and the drawing
    // thread mostly waits on the GL driver's own threads anyway.
    const int32_t workers = int32_t(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
    const int32_t width = show.width();
    const int32_t height = show.height();
    FramePipeline pipeline(
        [&](size_t index, std::vector<uint8_t>& frame) {
            return writePng(framePath(options.out, index, count).string(), width, height, frame);
        },
        workers, size_t(workers) * QUEUED_PER_WORKER);
    std::optional<ProgressLine> progress;
    if (count > 1) progress.emplace(err, progressOnTerminal, "render", count);
    show.drawFrames(options.times, [&](std::vector<uint8_t>& frame) {
        if (!pipeline.push(std::exchange(frame, pipeline.recycled()))) return false;
        if (progress) progress->update(pipeline.written());
        return true;
    });
    Expected<void, Error> written = pipeline.finish();
    if (progress) progress->finish(pipeline.written());
    if (!written) {
        err << "tarnwick: " << describe(written.error()) << "\n";
        return 1;
    }
    for (size_t i = 0; i < count; ++i) out << framePath(options.out, i, count).string() << "\n";
    return 0;
}

}  // namespace tarnwick
