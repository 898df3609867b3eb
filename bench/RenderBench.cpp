// Speed of the render operators on the off-screen context (llvmpipe here):
// uploading a 512 x 512 bitmap, with and without mipmaps, and drawing a
// full-screen layer of it at 1024 x 768. Times are wall-clock: the drawing
// runs on the driver's threads.
#include "bitmap/Generators.h"
#include "platform/window/AppWindow.h"
#include "render/BitmapToRender.h"
#include "render/Layer2D.h"
#include "render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace tarnwick {
namespace {

// The window and its render context, for the whole program.
struct Screen {
    Screen() : opened(openHeadless({1024, 768, false, 0})) {
        if (opened) render.emplace((*opened)->context(), TextureSize{1024, 768});
    }
    OpenedWindow opened;
    std::optional<RenderContext> render;
};

const GlFunctions* context() {
    static Screen screen;
    return screen.opened ? &(*screen.opened)->context().gl : nullptr;
}

struct LayerOfCanvas {
    LayerOfCanvas() {
        texture.appendInput(&canvas);
        layer.appendInput(&texture);
        layer.fillWidth.setValue(1);
    }
    Canvas canvas{512, 512};
    BitmapToRender texture;
    Layer2D layer;
};

void BitmapToRenderUpload512(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no off-screen OpenGL");
    LayerOfCanvas graph;
    graph.texture.mipmaps.setValue(int32_t(state.range(0)));
    graph.canvas.execute();
    for (auto _ : state) {
        graph.texture.invalidate();
        graph.texture.execute();
        context()->Finish();
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BitmapToRenderUpload512)->ArgName("mipmaps")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void Layer2DFullScreen1024x768(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no off-screen OpenGL");
    LayerOfCanvas graph;
    graph.texture.execute();
    for (auto _ : state) {
        graph.layer.render();
        context()->Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(Layer2DFullScreen1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
