// What a watched show's reload costs the frame thread, which must go on
// drawing the show that plays: a show of one 4096 x 4096 photograph-like PNG,
// blurred. WholeLoadOnFrameThread is a load done there from the stream;
// FrameThreadShareOfReload is what is left there once the compiling thread
// has read the stream and computed the images (ReadShow::read, not timed).
#include "app/player/LoadedShow.h"
#include "authoring/Compiler.h"
#include "platform/images/PngWriter.h"
#include "platform/window/AppWindow.h"
#include "render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>

namespace tarnwick {
namespace {

constexpr int32_t IMAGE_SIZE = 4096;

// Noise over gradients, which a PNG compresses as poorly as a photograph.
std::vector<uint8_t> heavyShowStream() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarnwick-reload-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> rgba(size_t(IMAGE_SIZE) * IMAGE_SIZE * 4);
    std::minstd_rand random(7);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i / 4 % IMAGE_SIZE) / 16 + random() % 64);
    std::vector<uint8_t> stream;
    if (writePng((folder / "photo.png").string(), IMAGE_SIZE, IMAGE_SIZE, rgba)) {
        const std::string source =
            "RenderTarget screen { toTexture = 0 }\n"
            "Layer2D shown { fillWidth = 1\n"
            "    BitmapToRender { Blur { radius = 8 ExternalBitmap { image = png(\"photo.png\") } } } }\n"
            "timeline { track { clip screen from 0 to 10 } track { clip shown from 0 to 10 } }\n";
        if (auto compiled = compileShowSource(source, "reload.tws", folder)) stream = std::move(*compiled);
    }
    std::filesystem::remove_all(folder);
    return stream;
}

struct Context {
    OpenedWindow window = openHeadless({640, 360, false, 0});
    Settings settings;
    std::optional<RenderContext> render;

    Context() {
        settings.width = 640;
        settings.height = 360;
        if (window) render.emplace((*window)->context(), TextureSize{settings.width, settings.height});
    }
};

void WholeLoadOnFrameThread(benchmark::State& state) {
    Context context;
    if (!context.window) return state.SkipWithError(context.window.error().message.c_str());
    std::vector<uint8_t> stream = heavyShowStream();
    if (stream.empty()) return state.SkipWithError("the show did not compile");
    for (auto _ : state) {
        auto loaded = loadShowQuietly(stream, context.settings);
        if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
        (*context.window)->context().gl.Finish();
    }
}

void FrameThreadShareOfReload(benchmark::State& state) {
    Context context;
    if (!context.window) return state.SkipWithError(context.window.error().message.c_str());
    std::vector<uint8_t> stream = heavyShowStream();
    if (stream.empty()) return state.SkipWithError("the show did not compile");
    for (auto _ : state) {
        state.PauseTiming();
        auto read = ReadShow::read(stream, context.settings);
        if (!read) return state.SkipWithError(describe(read.error()).c_str());
        state.ResumeTiming();
        auto loaded = (*read)->finish();
        if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
        (*context.window)->context().gl.Finish();
    }
}

BENCHMARK(WholeLoadOnFrameThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FrameThreadShareOfReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tarnwick
