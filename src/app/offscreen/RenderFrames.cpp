/*
 * Writes a render command's frames. writeFrames warns about times past the show's end. It then
 * either fills one contact sheet, or hands each drawn frame to a FramePipeline whose workers
 * encode PNG files while drawing goes on. drawFrames delivers frames in the order of
 * options.times, so a running count is each frame's index. Paths are printed on out only after
 * every file is written; errors go to err with exit code 1.
 */
#include "app/offscreen/RenderFrames.h"

#include "app/offscreen/ContactSheet.h"
#include "app/offscreen/FramePipeline.h"
#include "app/offscreen/OffscreenShow.h"
#include "app/offscreen/ProgressLine.h"
#include "app/offscreen/OutputFile.h"
#include "platform/images/PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <thread>
#include <utility>

namespace tarnwick {

namespace {

// Frames waiting for an encoder, at most, per encoder.
constexpr size_t QUEUED_PER_WORKER = 2;

// "12.5 s", "1e+300 s".
std::string secondsText(double seconds) {
    char text[40];
    // Below 1e9, three decimals with trailing zeros trimmed: 12.500 gives "12.5" and 3.000 gives
    // "3". Larger values use %g, whose exponent forms are skipped by the 'e' check.
    std::snprintf(text, sizeof text, seconds < 1e9 ? "%.3f" : "%g", seconds);
    std::string shown = text;
    if (shown.find('.') != std::string::npos && shown.find('e') == std::string::npos) {
        shown.erase(shown.find_last_not_of('0') + 1);
        if (shown.back() == '.') shown.pop_back();
    }
    return shown + " s";
}

// A frame at or after the end of the last clip draws nothing; said once, as
// it may well be meant (a title's tail), or a slip of the finger.
void warnPastEnd(const OffscreenShow& show, const RenderOptions& options, std::ostream& err) {
    const double length = show.lengthSeconds();
    // Only the last time is compared with the length; the message names the first and last times.
    if (options.times.empty() || options.times.back() < length) return;
    err << "tarnwick: warning: ";
    if (options.times.size() == 1) {
        err << secondsText(options.times.front()) << " is";
    } else {
        err << "the frames from " << secondsText(options.times.front()) << " to "
            << secondsText(options.times.back()) << " run";
    }
    err << " past the end of the show, which is " << secondsText(length) << " long: what lies past it is black\n";
}

int writeContactSheet(OffscreenShow& show, const RenderOptions& options, std::ostream& out, std::ostream& err,
                      bool progressOnTerminal) {
    const size_t count = options.times.size();
    ContactSheet sheet(count, show.width(), show.height());
    ProgressLine progress(err, progressOnTerminal, "contact sheet", count);
    size_t placed = 0;
    show.drawFrames(options.times, [&](std::vector<uint8_t>& frame) {
        // placed counts the frames delivered so far, which is the index of this frame in
        // options.times.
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

Expected<void, Error> checkRenderOutputs(const RenderOptions& options) {
    // A contact sheet is one file, so only its path needs checking.
    if (options.contactSheet) return checkOutputFile(*options.contactSheet);
    // The frames of a range differ only in their file names.
    return checkOutputFile(renderedFramePath(options, 0));
}

std::filesystem::path renderedFramePath(const RenderOptions& options, size_t index) {
    if (!options.firstFrameNumber) return options.out;
    const int64_t first = *options.firstFrameNumber;
    // For example, firstFrameNumber 1 and 600 times: index 0 gets number 1 and the last number is
    // 600. Without a first number, every index writes options.out itself.
    return framePath(options.out, first + int64_t(index), first + int64_t(options.times.size()) - 1);
}

int writeFrames(OffscreenShow& show, const RenderOptions& options, std::ostream& out, std::ostream& err,
                bool progressOnTerminal) {
    warnPastEnd(show, options, err);
    if (options.contactSheet) return writeContactSheet(show, options, out, err, progressOnTerminal);
    const size_t count = options.times.size();
    // PNG encoding is the slow half; it gets every core, and the drawing
    // thread mostly waits on the GL driver's own threads anyway.
    const int32_t workers = int32_t(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
    const int32_t width = show.width();
    const int32_t height = show.height();
    FramePipeline pipeline(
        [&](size_t index, std::vector<uint8_t>& frame) {
            return writePng(renderedFramePath(options, index).string(), width, height, frame);
        },
        workers, size_t(workers) * QUEUED_PER_WORKER);
    std::optional<ProgressLine> progress;
    // A single frame gets no progress line.
    if (count > 1) progress.emplace(err, progressOnTerminal, "render", count);
    show.drawFrames(options.times, [&](std::vector<uint8_t>& frame) {
        // The drawn frame is swapped for a recycled buffer, so the next frame is read into storage
        // already used. A false push stops drawing.
        if (!pipeline.push(std::exchange(frame, pipeline.recycled()))) return false;
        // The progress shows files the pipeline has written, not frames drawn.
        if (progress) progress->update(pipeline.written());
        return true;
    });
    Expected<void, Error> written = pipeline.finish();
    if (progress) progress->finish(pipeline.written());
    if (!written) {
        err << "tarnwick: " << describe(written.error()) << "\n";
        return 1;
    }
    // Paths are printed only after finish succeeded, in the order of options.times.
    for (size_t i = 0; i < count; ++i) out << renderedFramePath(options, i).string() << "\n";
    return 0;
}

}  // namespace tarnwick
