// Speed of drawing a lit scene on the off-screen context (llvmpipe here): a
// 200 x 200 sphere (40,000 quads) under a Camera, a PointLight and a
// Material, drawn by MeshToScene into a 1024 x 768 render target, both walks
// per frame. For comparison, the same frame with the sphere's vertices kept
// in a buffer object instead of streamed from client memory, once uploaded
// only when the mesh changes and once uploaded every frame. The CPU column
// is the whole process's, the driver's threads included, which says more
// than the wall clock on a machine shared with other work.
#include "mesh/MeshGenerators.h"
#include "platform/gl/GlContext.h"
#include "platform/window/AppWindow.h"
#include "render/RenderContext.h"
#include "render/RenderTarget.h"
#include "render/SceneToRender.h"
#include "scene/Camera.h"
#include "scene/CompositionNodes.h"
#include "scene/MeshToScene.h"
#include "scene/StateNodes.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>

namespace tarnwick {
namespace {

struct SceneScreen {
    SceneScreen() : opened(openHeadless({1024, 768, false, 0})) {
        if (opened) render.emplace((*opened)->context(), TextureSize{1024, 768});
    }
    OpenedWindow opened;
    std::optional<RenderContext> render;
};

const GlFunctions* sceneContext() {
    static SceneScreen screen;
    return screen.opened ? &(*screen.opened)->context().gl : nullptr;
}

// The geometry leaf the benchmark compares MeshToScene with: the same lists,
// pointers and draws, from a buffer object.
class BufferedMesh final : public SceneOperator {
public:
    TARNWICK_OPERATOR(-200, BufferedMesh)

    explicit BufferedMesh(bool uploadEveryFrame) : uploadEveryFrame_(uploadEveryFrame) {}
    ~BufferedMesh() override {
        if (buffer_) currentGl().DeleteBuffersARB(1, &buffer_);
    }

    bool needsExecution() override { return true; }
    void compute() override {
        if (inputs.size() == 1 && (inputs[0]->isDirty() || forceEvaluation)) inputs[0]->execute();
    }

    void draw(ScenePass& pass) override {
        if (pass.pass != 1) return;
        execute();
        auto* source = inputAs<MeshOperator>(0);
        if (!source) return;
        const GlFunctions& gl = currentGl();
        const std::vector<Quad>& quads = source->mesh.quads;
        if (!buffer_) gl.GenBuffersARB(1, &buffer_);
        gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, buffer_);
        if (uploadEveryFrame_ || uploadedVersion_ != source->version()) {
            gl.BufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(quads.size() * sizeof(Quad)), quads.data(),
                             GL_STATIC_DRAW_ARB);
            uploadedVersion_ = source->version();
        }
        constexpr GLsizei STRIDE = sizeof(Vertex);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, STRIDE, reinterpret_cast<const void*>(offsetof(Vertex, position)));
        gl.NormalPointer(GL_FLOAT, STRIDE, reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        gl.ColorPointer(4, GL_UNSIGNED_BYTE, STRIDE, reinterpret_cast<const void*>(offsetof(Vertex, color)));
        gl.TexCoordPointer(2, GL_FLOAT, STRIDE, reinterpret_cast<const void*>(offsetof(Vertex, uv0)));
        gl.DrawArrays(GL_QUADS, 0, GLsizei(4 * quads.size()));
        gl.DisableClientState(GL_COLOR_ARRAY);
        gl.DisableClientState(GL_NORMAL_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }

private:
    bool uploadEveryFrame_;
    GLuint buffer_ = 0;
    int32_t uploadedVersion_ = -1;
};

// SceneToRender -> Camera -> (light 4 units up and to the side, Material ->
// leaf -> Sphere of radius 1), the camera 3 units away filling most of the
// target with the sphere.
struct LitSphere {
    explicit LitSphere(SceneOperator& leaf) {
        sphere.segments.setValue({201, 201});
        sphere.radius.setValue({1, 1, 1});
        leaf.appendInput(&sphere);
        material.ambient.setValue({40, 40, 40, 255});
        material.diffuse.setValue({200, 180, 160, 255});
        material.specular.setValue({255, 255, 255, 255});
        material.shininess.setValue(32);
        material.appendInput(&leaf);
        light.diffuse.setValue({255, 255, 255, 255});
        light.specular.setValue({255, 255, 255, 255});
        light.intensity.setValue({1, 1, 1});
        light.attenuation.setValue({1, 0, 0});
        light.enabled.setValue(1);
        lightPlace.translation.setValue({3, 4, 4});
        lightPlace.scale.setValue({1, 1, 1});
        lightPlace.appendInput(&light);
        both.appendInput(&lightPlace);
        both.appendInput(&material);
        camera.eye.setValue({0, 0, 3});
        camera.fov.setValue(45);
        camera.zoom.setValue({1, 1});
        camera.aspect.setValue(1024.0f / 768.0f);
        camera.clearFlags.setValue(3);
        camera.nearPlane.setValue(0.1f);
        camera.farPlane.setValue(100);
        camera.appendInput(&both);
        scene.appendInput(&camera);
        target.width.setValue(1024);
        target.height.setValue(768);
    }

    Sphere sphere;
    Material material;
    PointLight light;
    SceneTransform lightPlace;
    SceneAdd both;
    Camera camera;
    SceneToRender scene;
    RenderTarget target;
};

void drawFrames(benchmark::State& state, SceneOperator& leaf) {
    const GlFunctions* gl = sceneContext();
    if (!gl) return state.SkipWithError("no off-screen OpenGL");
    LitSphere graph(leaf);
    graph.target.execute();
    graph.target.render();
    gl->Enable(GL_DEPTH_TEST);
    graph.sphere.execute();
    if (graph.sphere.mesh.quads.size() != 40000) return state.SkipWithError("the sphere is not 40,000 quads");
    for (auto _ : state) {
        // Lights are taken for a clip; the playback loop restores them after it.
        gl->PushAttrib(GL_LIGHTING_BIT);
        graph.scene.render();
        gl->PopAttrib();
        gl->Finish();
    }
    graph.target.finishRender();
    state.SetItemsProcessed(state.iterations() * 40000);
}

void LitSphere40kQuads1024x768(benchmark::State& state) {
    MeshToScene leaf;
    drawFrames(state, leaf);
}
BENCHMARK(LitSphere40kQuads1024x768)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void LitSphere40kQuadsBufferObject(benchmark::State& state) {
    BufferedMesh leaf(state.range(0) != 0);
    drawFrames(state, leaf);
}
BENCHMARK(LitSphere40kQuadsBufferObject)
    ->ArgName("uploadEveryFrame")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace tarnwick
