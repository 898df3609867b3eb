// What an edit in the editor costs until the preview shows it: the built-in
// show's source opened in an editor session at 1280 x 720, single-sampled,
// a frame at 6 s drawn, then one edit and the frame drawn again, each
// iteration. A parameter's constant goes through the edit model into the
// text and reaches the live operator without a recompile (goal: under
// 100 ms); a drag's preview sets the live operator alone; a clip's times
// change the structure, so the project is loaded again (goal: under 1 s).
// A pick redraws the frame with parts hidden, a few dozen times.
//
//   app_bench --benchmark_filter=Editor
#include "app/editor/Editor.h"
#include "app/editor/EditorSession.h"
#include "app/editor/Pick.h"
#include "core/Operator.h"
#include "platform/audio/Music.h"
#include "platform/window/AppWindow.h"
#include "platform/window/EditorWindow.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace tarnwick {
namespace {

constexpr int32_t WIDTH = 1280;
constexpr int32_t HEIGHT = 720;
constexpr float SHOW_TIME = 6.0f;

struct EditorBench {
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<RenderContext> render;
    std::unique_ptr<EditorSession> session;
    // The first point light of the show, in project order.
    int32_t light = -1;
    std::string error;

    EditorBench() {
        OpenedWindow opened = openHeadless({WIDTH, HEIGHT, false, 0});
        if (!opened) {
            error = opened.error().message;
            return;
        }
        window = std::move(*opened);
        render = std::make_unique<RenderContext>(window->context(), TextureSize{WIDTH, HEIGHT});
        Settings settings;
        settings.width = WIDTH;
        settings.height = HEIGHT;
        settings.aspectRatio = 16.0f / 9.0f;
        settings.sampling = 0;
        auto source = EditModel::open(TARNWICK_SHOW_SOURCE);
        if (!source) {
            error = describe(source.error());
            return;
        }
        auto opened2 = EditorSession::open(std::move(*source), settings);
        if (!opened2) {
            error = describe(opened2.error());
            return;
        }
        session = std::move(*opened2);
        for (size_t i = 0; i < session->operators().size(); ++i) {
            if (session->operators()[i]->type->name == "PointLight") {
                light = int32_t(i);
                break;
            }
        }
        prepareFrameState();
        frame();
    }
    ~EditorBench() {
        session.reset();
        render.reset();
    }

    void frame() {
        drawShowFrame(session->project(), SHOW_TIME);
        window->context().gl.Finish();
    }
};

void EditorParameterEdit(benchmark::State& state) {
    EditorBench bench;
    if (!bench.error.empty() || bench.light < 0) return state.SkipWithError(bench.error.c_str());
    int32_t step = 0;
    for (auto _ : state) {
        const std::string value = "(" + std::to_string(1 + (step++ % 8) / 8.0) + ", 1.2, 0.5)";
        if (auto edited = bench.session->setParameter(bench.light, "intensity", value); !edited) {
            return state.SkipWithError(describe(edited.error()).c_str());
        }
        bench.frame();
    }
}
BENCHMARK(EditorParameterEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The frame alone, nothing changed: what every edit's frame costs at least.
void EditorFrameAlone(benchmark::State& state) {
    EditorBench bench;
    if (!bench.error.empty()) return state.SkipWithError(bench.error.c_str());
    for (auto _ : state) bench.frame();
}
BENCHMARK(EditorFrameAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void EditorDragPreview(benchmark::State& state) {
    EditorBench bench;
    if (!bench.error.empty() || bench.light < 0) return state.SkipWithError(bench.error.c_str());
    // intensity is the light's fourth parameter: ambient, diffuse, specular.
    int32_t step = 0;
    for (auto _ : state) {
        bench.session->preview(bench.light, 3, {1024 + (step++ % 8) * 64, 1229, 512});
        bench.frame();
    }
}
BENCHMARK(EditorDragPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void EditorClipEdit(benchmark::State& state) {
    EditorBench bench;
    if (!bench.error.empty()) return state.SkipWithError(bench.error.c_str());
    int32_t step = 0;
    for (auto _ : state) {
        // The first clip of the second track ends a bar earlier or later.
        const std::string end = (step++ % 2) ? "bar 8" : "bar 7";
        if (auto edited = bench.session->setClipTimes(1, 0, "0", end); !edited) {
            return state.SkipWithError(describe(edited.error()).c_str());
        }
        bench.frame();
    }
}
BENCHMARK(EditorClipEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// A click in the preview: the frame drawn again with parts hidden until the
// operator behind the pixel is found, at the centre and near a corner.
void EditorPick(benchmark::State& state) {
    EditorBench bench;
    if (!bench.error.empty()) return state.SkipWithError(bench.error.c_str());
    const int32_t x = int32_t(state.range(0));
    const int32_t y = int32_t(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickOperator(bench.session->project(), SHOW_TIME, x, y, HEIGHT));
        bench.window->context().gl.Finish();
    }
}
BENCHMARK(EditorPick)->Args({WIDTH / 2, HEIGHT / 2})->Args({40, 40})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The editor's own loop, window and panels included (SDL's off-screen
// driver, so no display is needed): a frame with nothing changed, where the
// preview keeps its picture and only the panels are drawn, and a frame after
// a drag's change, which draws the show again.
void EditorWindowFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto opened = openEditorWindow(1600, 1000);
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
    EditorWindow& window = **opened;
    auto render = std::make_unique<RenderContext>(window.context(), TextureSize{WIDTH, HEIGHT});
    Settings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.aspectRatio = 16.0f / 9.0f;
    settings.sampling = 0;
    auto source = EditModel::open(TARNWICK_SHOW_SOURCE);
    if (!source) return state.SkipWithError(describe(source.error()).c_str());
    auto session = EditorSession::open(std::move(*source), settings);
    if (!session) return state.SkipWithError(describe(session.error()).c_str());
    int32_t light = -1;
    for (size_t i = 0; i < (*session)->operators().size() && light < 0; ++i) {
        if ((*session)->operators()[i]->type->name == "PointLight") light = int32_t(i);
    }
    if (light < 0) return state.SkipWithError("the show has no point light");
    {
        std::unique_ptr<MusicClock> clock = makeSilentMusicClock(200);
        Editor editor(window, *clock, **session, Waveform{});
        editor.start();
        editor.controls().seekToSeconds(SHOW_TIME);
        editor.frame();
        const bool changing = state.range(0) != 0;
        int32_t step = 0;
        for (auto _ : state) {
            if (changing) (*session)->preview(light, 3, {1024 + (step++ % 8) * 64, 1229, 512});
            editor.frame();
            window.context().gl.Finish();
        }
        clock->stop();
    }
    session->reset();
    render.reset();
}
BENCHMARK(EditorWindowFrame)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
}  // namespace tarnwick
