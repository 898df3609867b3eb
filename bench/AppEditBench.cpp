// Speed of an edit in the editor, from the change to the new frame of the
// built-in show at 1280 x 720 on the off-screen context (llvmpipe here): a
// parameter edit written into the source, checked by an in-memory compile
// and carried into the loaded project; the same change carried in alone, as
// a drag shows it before the edit is written; and a structural edit, which
// loads the show again. Wall-clock times: the drawing runs on the driver's
// threads.
#include "app/player/LoadedShow.h"
#include "authoring/EditModel.h"
#include "platform/window/AppWindow.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

constexpr float FRAME_TIME = 5.0f;

// The first camera of the show with a constant field of view: the
// parameter an author would drag.
std::optional<OperatorAddress> firstCamera(const ShowModel& show) {
    std::vector<const OperatorNode*> table;
    auto collect = [&](auto& self, const std::vector<OperatorNode>& nodes) -> void {
        for (const OperatorNode& node : nodes) {
            table.push_back(&node);
            self(self, node.children);
        }
    };
    collect(collect, show.main.roots);
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i]->type->name == "Camera") return OperatorAddress{"", int32_t(i + 1), false};
    }
    return std::nullopt;
}

// The editor's state: the source open for edits, and the show loaded from
// it on a window of the benchmark's size.
struct OpenEditor {
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<RenderContext> render;
    std::optional<EditModel> model;
    std::unique_ptr<Project> project;
    OperatorAddress camera;

    std::optional<std::string> open() {
        OpenedWindow opened = openHeadless({1280, 720, false, 0});
        if (!opened) return opened.error().message;
        window = std::move(*opened);
        Settings settings;
        settings.width = 1280;
        settings.height = 720;
        render = std::make_unique<RenderContext>(window->context(), TextureSize{1280, 720});
        auto source = EditModel::open(TARNWICK_SHOW_SOURCE);
        if (!source) return describe(source.error());
        model.emplace(std::move(*source));
        auto cameraAddress = firstCamera(model->show());
        if (!cameraAddress) return "the show has no camera";
        camera = *cameraAddress;
        auto loaded = loadShow(model->stream(), settings, *window);
        if (!loaded) return describe(loaded.error());
        project = std::move(*loaded);
        prepareFrameState();
        return std::nullopt;
    }

    void drawFrame() {
        drawShowFrame(*project, FRAME_TIME);
        window->present();
        window->context().gl.Finish();
    }

    ~OpenEditor() {
        project.reset();
        render.reset();
    }
};

void EditParameterToFrame1280x720(benchmark::State& state) {
    OpenEditor editor;
    if (auto failed = editor.open()) return state.SkipWithError(failed->c_str());
    editor.drawFrame();
    int32_t step = 0;
    for (auto _ : state) {
        auto edited = editor.model->setParameter(editor.camera, "fov", std::to_string(40 + step++ % 2));
        if (!edited || !edited->live) return state.SkipWithError("the edit was refused or is not live");
        applyLiveChange(*editor.project, edited->change);
        editor.drawFrame();
    }
}
BENCHMARK(EditParameterToFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

void LiveChangeToFrame1280x720(benchmark::State& state) {
    OpenEditor editor;
    if (auto failed = editor.open()) return state.SkipWithError(failed->c_str());
    auto edited = editor.model->setParameter(editor.camera, "fov", "40");
    if (!edited || !edited->live) return state.SkipWithError("the edit was refused or is not live");
    LiveChange change = edited->change;
    editor.drawFrame();
    int32_t step = 0;
    for (auto _ : state) {
        change.units = {(40 + step++ % 2) * 1024};
        applyLiveChange(*editor.project, change);
        editor.drawFrame();
    }
}
BENCHMARK(LiveChangeToFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

void StructuralEditToFrame1280x720(benchmark::State& state) {
    OpenEditor editor;
    if (auto failed = editor.open()) return state.SkipWithError(failed->c_str());
    editor.drawFrame();
    int32_t step = 0;
    Settings settings;
    settings.width = 1280;
    settings.height = 720;
    for (auto _ : state) {
        std::string value = "curve linear hold hold { 0 -> 40; 10 -> " + std::to_string(50 + step++ % 2) + " }";
        auto edited = editor.model->setParameter(editor.camera, "fov", value);
        if (!edited || edited->live) return state.SkipWithError("the edit was refused or is live");
        auto loaded = loadShowQuietly(editor.model->stream(), settings);
        if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
        editor.project = std::move(*loaded);
        editor.drawFrame();
    }
}
BENCHMARK(StructuralEditToFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
