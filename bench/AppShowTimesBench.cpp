// The figures the built-in show is held to: the time of every frame of the
// whole show at 25 frames a second, 1280 x 720, drawn off-screen as the
// player draws them (median, 95th percentile and worst frame), with the
// window and the show's render targets single-sampled, single-sampled with
// the post-process anti-aliasing pass (the default on a software
// rasteriser), and 4x multisampled, and the load time at each quality of the
// setup dialog. Wall-clock: the drawing runs on
// the driver's threads (llvmpipe here), so each frame ends with glFinish.
//
//   bash scripts/show-times.sh      # or app_bench --benchmark_filter=Show
//
// TARNWICK_SHOW=path measures that show (a stream or a source) instead;
// TARNWICK_FRAME_LOG=path writes each frame's show time and milliseconds
// there, one line each, to find the heavy stretches; TARNWICK_RANGE=A:B
// measures only the frames from A to B seconds.
#include "app/EmbeddedShow.h"
#include "app/player/LoadedShow.h"
#include "authoring/ShowFile.h"
#include "platform/window/AppWindow.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"
#include "render/PostAntiAliasing.h"
#include "render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr int32_t WIDTH = 1280;
constexpr int32_t HEIGHT = 720;
constexpr double FPS = 25.0;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The show to measure, or an error for SkipWithError.
Expected<std::vector<uint8_t>, Error> showBytes() {
    const char* path = std::getenv("TARNWICK_SHOW");
    if (!path || !*path) {
        std::span<const uint8_t> embedded = embeddedShow();
        return std::vector<uint8_t>(embedded.begin(), embedded.end());
    }
    auto file = readShowFile(path);
    if (!file) return unexpected(std::move(file.error()));
    return std::move(file->stream);
}

Settings settingsFor(int32_t sampling, int32_t quality, bool postAntiAliasing = false) {
    Settings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.aspectRatio = 16.0f / 9.0f;
    settings.sampling = sampling;
    settings.postAntiAliasing = postAntiAliasing;
    settings.quality = quality;
    return settings;
}

// The nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double fraction) {
    size_t rank = size_t(std::ceil(fraction * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// User and system time of every thread of the process: the drawing's work,
// which a shared machine's load changes far less than the wall clock.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The first frame and the number of frames to draw: every frame from 0 to
// the show's length, or those of TARNWICK_RANGE.
std::pair<size_t, size_t> frameRange(double length) {
    auto whole = size_t(std::floor(length * FPS + 1e-6));
    double from = 0, to = length;
    if (const char* range = std::getenv("TARNWICK_RANGE"); range && std::sscanf(range, "%lf:%lf", &from, &to) != 2) {
        from = 0;
        to = length;
    }
    auto first = std::min(whole, size_t(std::max(0.0, from) * FPS));
    auto last = std::min(whole, size_t(std::max(0.0, to) * FPS));
    return {first, last > first ? last - first : 0};
}

// One pass over every frame from 0 to the end of the last clip.
void ShowFrameTimes(benchmark::State& state) {
    auto bytes = showBytes();
    if (!bytes) return state.SkipWithError(describe(bytes.error()).c_str());
    Settings settings = settingsFor(int32_t(state.range(0)), 2, state.range(1) != 0);
    OpenedWindow opened = openHeadless({WIDTH, HEIGHT, false, windowSampling(settings)});
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
    AppWindow& window = **opened;
    RenderContext render(window.context(), {WIDTH, HEIGHT});
    auto loaded = loadShow(*bytes, settings, window);
    if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
    Project& project = **loaded;
    prepareFrameState();
    const double length = silentShowLength(project.tracks);
    auto [first, frames] = frameRange(length);
    std::optional<PostAntiAliasing> antiAliasing;
    if (settings.postAntiAliasing) antiAliasing.emplace();
    std::vector<double> times(frames);
    size_t worstFrame = 0;
    const double processorBefore = processorSeconds();
    for (auto _ : state) {
        for (size_t i = 0; i < frames; ++i) {
            Clock::time_point start = Clock::now();
            if (antiAliasing) antiAliasing->beginFrame({WIDTH, HEIGHT});
            drawShowFrame(project, frameTime(double(first + i) / FPS));
            if (antiAliasing) antiAliasing->apply({WIDTH, HEIGHT});
            window.present();
            window.context().gl.Finish();
            times[i] = millisecondsSince(start);
            if (times[i] > times[worstFrame]) worstFrame = i;
        }
    }
    if (times.empty()) return state.SkipWithError("the show has no frames");
    if (const char* logPath = std::getenv("TARNWICK_FRAME_LOG"); logPath && *logPath) {
        std::ofstream log(logPath);
        for (size_t i = 0; i < frames; ++i) log << double(first + i) / FPS << ' ' << times[i] << '\n';
    }
    state.counters["frames"] = double(frames);
    state.counters["cpu_ms"] = (processorSeconds() - processorBefore) * 1000.0 / double(frames);
    state.counters["worst_at_s"] = double(first + worstFrame) / FPS;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["worst_ms"] = times.back();
    // The project's targets hold pooled textures, so it goes first; the
    // pass's texture goes with it, before the window.
    loaded->reset();
    antiAliasing.reset();
}
BENCHMARK(ShowFrameTimes)
    ->ArgNames({"sampling", "post"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({4, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Reading and precalculating the show behind the loading screen, as the
// player does after the dialog, with the window already open.
void ShowLoadTime(benchmark::State& state) {
    auto bytes = showBytes();
    if (!bytes) return state.SkipWithError(describe(bytes.error()).c_str());
    OpenedWindow opened = openHeadless({WIDTH, HEIGHT, false, windowSampling(settingsFor(2, 2))});
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
    AppWindow& window = **opened;
    RenderContext render(window.context(), {WIDTH, HEIGHT});
    double loadMs = 0;
    for (auto _ : state) {
        Settings settings = settingsFor(2, int32_t(state.range(0)));
        Clock::time_point start = Clock::now();
        auto loaded = loadShow(*bytes, settings, window);
        window.context().gl.Finish();
        loadMs = millisecondsSince(start);
        if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
        state.SetIterationTime(loadMs / 1000.0);
    }
    state.counters["load_ms"] = loadMs;
}
BENCHMARK(ShowLoadTime)
    ->ArgName("quality")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
}  // namespace tarnwick
