// Speed of whole frames of the built-in show at 1024 x 768 on the off-screen
// context (llvmpipe here), as the playback loop draws them. Times are
// wall-clock: the drawing runs on the driver's threads.
#include "app/EmbeddedShow.h"
#include "app/player/LoadedShow.h"
#include "platform/window/AppWindow.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

void EmbeddedShowFrame1024x768(benchmark::State& state) {
    OpenedWindow opened = openHeadless({1024, 768, false, int32_t(state.range(0))});
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
    AppWindow& window = **opened;
    Settings settings;
    settings.width = 1024;
    settings.height = 768;
    RenderContext render(window.context(), {settings.width, settings.height});
    auto loaded = loadShow(embeddedShow(), settings, window);
    if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
    prepareFrameState();
    float t = 1;
    for (auto _ : state) {
        drawShowFrame(**loaded, t);
        window.present();
        window.context().gl.Finish();
        t += 0.016f;
    }
}
BENCHMARK(EmbeddedShowFrame1024x768)->ArgName("windowSamples")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
