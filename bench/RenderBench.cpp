// Speed of the render operators on the off-screen context (llvmpipe here):
// uploading a 512 x 512 bitmap, with and without mipmaps, drawing a
// full-screen layer of it at 1024 x 768, the 1024 x 768 glow blur and
// depth of field, and the post-process anti-aliasing pass over a 1280 x 720
// frame. Times are wall-clock: the drawing runs on the driver's threads.
#include "bitmap/Generators.h"
#include "platform/window/AppWindow.h"
#include "render/BitmapToRender.h"
#include "render/DepthOfField.h"
#include "render/GlowBlur.h"
#include "render/Layer2D.h"
#include "render/PostAntiAliasing.h"
#include "render/RenderContext.h"
#include "render/RenderTarget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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

// Blending: 0 replaces (GL_ONE, GL_ZERO), 1 mixes by alpha, 2 adds; filter:
// GL_NEAREST or GL_LINEAR. A software rasteriser charges for each.
void Layer2DFullScreen1024x768(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no off-screen OpenGL");
    static constexpr int32_t BLENDS[][2] = {{GL_ONE, GL_ZERO}, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_ONE, GL_ONE}};
    LayerOfCanvas graph;
    graph.layer.blendSrc.setValue(BLENDS[state.range(0)][0]);
    graph.layer.blendDst.setValue(BLENDS[state.range(0)][1]);
    graph.texture.magFilter.setValue(int32_t(state.range(1)));
    graph.texture.execute();
    for (auto _ : state) {
        graph.layer.render();
        context()->Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(Layer2DFullScreen1024x768)
    ->ArgNames({"blend", "filter"})
    ->ArgsProduct({{0, 1, 2}, {GL_NEAREST, GL_LINEAR}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The blend pass alone: its inputs are a target with depth and a picture
// that stay as they are. It runs before the glow, whose freed textures have
// no depth: the pool hands out any free texture of the size asked for.
void DepthOfField1024x768(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no off-screen OpenGL");
    RenderTarget scene;
    scene.width.setValue(1024);
    scene.height.setValue(768);
    scene.execute();
    scene.render();
    Canvas canvas{1024, 768};
    BitmapToRender blurred;
    blurred.appendInput(&canvas);
    DepthOfField dof;
    dof.appendInput(&scene);
    dof.appendInput(&blurred);
    dof.execute();
    if (dof.colorTexture() == 0) return state.SkipWithError("the scene target got a texture without depth");
    for (auto _ : state) {
        dof.execute();
        context()->Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(DepthOfField1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both passes over a full-screen picture, as a glow layer runs them.
void GlowBlur1024x768(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no off-screen OpenGL");
    Canvas canvas{1024, 768};
    BitmapToRender picture;
    picture.appendInput(&canvas);
    fxPS2Blur blur;
    blur.glowFactor.setValue(2);
    blur.sampleResolution.setValue(1024);
    blur.appendInput(&picture);
    blur.execute();
    for (auto _ : state) {
        blur.execute();
        context()->Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(GlowBlur1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// Thin wedges of two colours around the middle, filling the frame: edges at
// every angle, with flat stretches between them.
void drawStarburst() {
    const GlFunctions& gl = *context();
    constexpr int32_t WEDGES = 96;
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
        gl.MatrixMode(mode);
        gl.LoadIdentity();
    }
    gl.Begin(GL_TRIANGLES);
    for (int32_t i = 0; i < WEDGES; ++i) {
        const float a = float(i) * 2 * 3.14159265f / WEDGES, b = float(i + 1) * 2 * 3.14159265f / WEDGES;
        const float shade = i % 2 ? 0.9f : 0.15f;
        gl.Color3f(shade, shade * 0.8f, 1 - shade);
        gl.Vertex2f(0, 0);
        gl.Vertex2f(2 * std::cos(a), 2 * std::sin(a));
        gl.Vertex2f(2 * std::cos(b), 2 * std::sin(b));
    }
    gl.End();
}

// The pass alone over a 1280 x 720 frame (copy, then the filter drawn back),
// what it adds to a frame drawn without beginFrame; the show's frames, drawn
// into the pass's own picture, skip the copy. Content 0
// is one flat colour, 1 edges at every angle: a software rasteriser runs
// every pixel through the whole filter either way, so they should cost alike.
// The frame is drawn anew before each pass, outside the time.
void PostAntiAliasing1280x720(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no off-screen OpenGL");
    constexpr TextureSize SIZE{1280, 720};
    const GlFunctions& gl = *context();
    RenderTextureLease frame = RenderContext::current().pool.acquire(SIZE, false);
    if (!frame) return state.SkipWithError("no 1280 x 720 texture");
    frame->bind();
    PostAntiAliasing pass;
    for (auto _ : state) {
        gl.ClearColor(0.3f, 0.2f, 0.5f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        if (state.range(0) == 1) drawStarburst();
        gl.Finish();
        const auto start = std::chrono::steady_clock::now();
        pass.apply(SIZE);
        gl.Finish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    gl.ClearColor(0, 0, 0, 0);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    state.SetItemsProcessed(state.iterations() * SIZE.width * SIZE.height);
}
BENCHMARK(PostAntiAliasing1280x720)->ArgName("edges")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace tarnwick
