// Speed of the render operators on the off-screen context (llvmpipe here):
// uploading a 512 x 512 bitmap, with and without mipmaps, and drawing a
// full-screen layer of it at 1024 x 768. Times are wall-clock: the drawing
// runs on the driver's threads.
#include "bitmap/Generators.h"
#include "platform/window/AppWindow.h"
#include "platform/gl/GlFunctions.h"
#include "render/BitmapToRender.h"
#include "render/Layer2D.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

AppWindow* context() {
    static OpenedWindow opened = openHeadless({1024, 768, false, 0});
    return opened.window.get();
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
        glFinish();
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
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(Layer2DFullScreen1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
