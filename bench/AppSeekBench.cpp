// What a jump costs: the built-in show loaded once at 1280 x 720,
// single-sampled, then the frames at ten times spread over the show drawn
// one after the other, in an order that jumps forwards and backwards. Each jump's processor time (every thread of
// the process, the driver's included) is measured; the goal is under 250 ms
// for every one. The particle simulations of the clips reached must catch up
// to the new time on the first frame there, which is what makes a jump
// dearer than a frame.
//
//   app_bench --benchmark_filter=ShowSeek
#include "app/EmbeddedShow.h"
#include "app/player/LoadedShow.h"
#include "platform/window/AppWindow.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <string>

namespace tarnwick {
namespace {

constexpr int32_t WIDTH = 1280;
constexpr int32_t HEIGHT = 720;

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void ShowSeek(benchmark::State& state) {
    std::span<const uint8_t> stream = embeddedShow();
    Settings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.aspectRatio = 16.0f / 9.0f;
    settings.sampling = 0;
    OpenedWindow opened = openHeadless({WIDTH, HEIGHT, false, windowSampling(settings)});
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
    AppWindow& window = **opened;
    RenderContext render(window.context(), {WIDTH, HEIGHT});
    auto loaded = loadShow(stream, settings, window);
    if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
    Project& project = **loaded;
    prepareFrameState();
    const double length = silentShowLength(project.tracks);
    // Tenths of the show, visited out of order.
    constexpr std::array<int, 10> ORDER = {3, 7, 1, 9, 5, 0, 8, 2, 6, 4};
    std::array<double, 10> jumpMs{};
    for (auto _ : state) {
        for (size_t i = 0; i < ORDER.size(); ++i) {
            const double target = length * (double(ORDER[i]) + 0.5) / double(ORDER.size());
            const double before = processorSeconds();
            drawShowFrame(project, frameTime(target));
            window.present();
            window.context().gl.Finish();
            jumpMs[i] = (processorSeconds() - before) * 1000.0;
        }
    }
    double total = 0;
    for (size_t i = 0; i < ORDER.size(); ++i) {
        total += jumpMs[i];
        const double target = length * (double(ORDER[i]) + 0.5) / double(ORDER.size());
        state.counters["jump_at_" + std::to_string(int(target)) + "s_ms"] = jumpMs[i];
    }
    state.counters["mean_ms"] = total / double(ORDER.size());
    state.counters["worst_ms"] = *std::max_element(jumpMs.begin(), jumpMs.end());
    // What the simulations keep to seek by, once every jump was made.
    state.counters["snapshot_mib"] = double(project.snapshotBytes.held()) / double(1 << 20);
    loaded->reset();
}
BENCHMARK(ShowSeek)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
