// Speed of the shader-driven scene nodes on the off-screen context (llvmpipe
// here): one 1024 x 768 frame of 20,000 dust sprites, and one of a 200 x 200
// sphere, cached in a display list, bent along a curved path by the wire
// deform. Times are wall-clock:
// the drawing runs on the driver's threads.
#include "bitmap/Generators.h"
#include "mesh/MeshGenerators.h"
#include "platform/window/AppWindow.h"
#include "render/BitmapToRender.h"
#include "scene/ExternalScene.h"
#include "scene/MeshToScene.h"
#include "scene/SceneCache.h"
#include "scene/SceneDustParticles.h"
#include "scene/SceneWireDeform.h"
#include "spline/SplineOperator.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace tarnwick {
namespace {

const GlFunctions* context() {
    static OpenedWindow opened = openHeadless({1024, 768, false, 0});
    return opened ? &(*opened)->context().gl : nullptr;
}

// The view: x from -4 to 4, y from -3 to 3, a little turned so no sprite
// row lines up with the screen.
void startFrame(const GlFunctions& gl) {
    gl.Viewport(0, 0, 1024, 768);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-4, 4, -3, 3, -20, 20);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Rotatef(20, 1, 1, 0);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void drawBothPasses(SceneOperator& root) {
    if (root.isDirty()) root.execute();
    ScenePass pass;
    root.draw(pass);
    pass.pass = 1;
    root.draw(pass);
}

void DustParticles20000At1024x768(benchmark::State& state) {
    const GlFunctions* gl = context();
    if (!gl) return state.SkipWithError("no off-screen OpenGL");
    Rect sprite{64, 64};
    sprite.size.setValue({64, 64});
    BitmapToRender atlas;
    atlas.appendInput(&sprite);
    SceneDustParticles dust;
    dust.count.setValue(20000);
    dust.seed.setValue(11);
    dust.cubeSize.setValue(8);
    dust.sizeRange.setValue({0.02f, 0.08f});
    dust.focusRange.setValue(4);
    dust.textureCells.setValue({1, 1});
    dust.waveFrequency.setValue({1, 1, 1});
    dust.waveAmplitude.setValue({0.1f, 0.1f, 0.1f});
    dust.appendInput(&atlas);
    // The first frame builds the program and uploads the atlas.
    drawBothPasses(dust);
    for (auto _ : state) {
        startFrame(*gl);
        drawBothPasses(dust);
        gl->Finish();
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(DustParticles20000At1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// A quarter circle of radius 2 in the XY plane, run through as t goes from 0
// to 1.
class Arc final : public SplineOperator {
public:
    TARNWICK_OPERATOR(-1, Arc)
    Vec3 evaluate(float t) override { return {2 - 2 * std::cos(t * 1.5708f), 2 * std::sin(t * 1.5708f) - 1, 0}; }
};

void WireDeformedSphere200x200At1024x768(benchmark::State& state) {
    const GlFunctions* gl = context();
    if (!gl) return state.SkipWithError("no off-screen OpenGL");
    Sphere sphere;
    sphere.segments.setValue({200, 200});
    sphere.radius.setValue({0.5f, 0.5f, 0.5f});
    MeshToScene drawn;
    drawn.appendInput(&sphere);
    // Recorded once, as a show caches a static mesh: the frame then costs
    // what the deform costs, not the sending of 160,000 vertices one call
    // at a time.
    SceneCache cached;
    cached.passMask.setValue(2);
    cached.appendInput(&drawn);
    Arc path;
    SceneWireDeform wire;
    wire.mapAxis.setValue({0, 1, 0});
    wire.upAxis.setValue({0, 0, 1});
    wire.uStart.setValue(0.5f);
    wire.uLength.setValue(1);
    wire.resolution.setValue(256);
    wire.splineValueRange.setValue({0, 1});
    wire.tangentStep.setValue(0.01f);
    wire.scale.setValue(1);
    wire.deltaRotation.setValue(90);
    wire.appendInput(&cached);
    wire.appendInput(&path);
    // The first frame builds the program, samples the path and records the
    // sphere.
    drawBothPasses(wire);
    for (auto _ : state) {
        startFrame(*gl);
        gl->Enable(GL_DEPTH_TEST);
        drawBothPasses(wire);
        gl->Disable(GL_DEPTH_TEST);
        gl->Finish();
    }
    state.SetItemsProcessed(state.iterations() * 200 * 200);
}
BENCHMARK(WireDeformedSphere200x200At1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
