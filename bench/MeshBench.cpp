// Speed of the mesh operators on a 200 x 200 sphere (39,601 quads): its
// generation, normal smoothing, transform and wave.
#include "mesh/MeshGenerators.h"
#include "mesh/MeshModifiers.h"
#include "mesh/MeshSmoothNormals.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

// Both the generation benchmark and every modifier benchmark take these settings, so all four time
// the same input.
void configureSphere(Sphere& sphere) {
    sphere.segments.setValue({200, 200});
    sphere.radius.setValue({1, 2, 1});
}

void SphereGenerate200x200(benchmark::State& state) {
    Sphere sphere;
    configureSphere(sphere);
    for (auto _ : state) {
        // Marking the sphere dirty each pass makes execute generate it again; without this, passes
        // after the first would find it clean and time nothing.
        sphere.invalidate();
        sphere.execute();
        // Handing the quad data to DoNotOptimize keeps the generated result observed, so the work
        // cannot be dropped as unused.
        benchmark::DoNotOptimize(sphere.mesh.quads.data());
    }
    // Read once after the loop, from the last generation.
    state.counters["quads"] = double(sphere.mesh.quads.size());
}
BENCHMARK(SphereGenerate200x200)->Unit(benchmark::kMillisecond);

// Runs a modifier over the sphere again and again; the sphere itself is
// generated once and stays clean.
template <typename Modifier, typename Configure>
void runOverSphere(benchmark::State& state, Configure configure) {
    Sphere sphere;
    configureSphere(sphere);
    // Generated once, outside the timed loop; only the modifier is invalidated later, so its input
    // stays clean and is not rebuilt.
    sphere.execute();
    Modifier modifier;
    modifier.appendInput(&sphere);
    configure(modifier);
    for (auto _ : state) {
        // Invalidating the modifier each pass forces it to recompute from the unchanged sphere.
        modifier.invalidate();
        modifier.execute();
        benchmark::DoNotOptimize(modifier.mesh.quads.data());
    }
}

void SmoothNormalsSphere200x200(benchmark::State& state) {
    // A single threshold is set; the rest keep their defaults.
    runOverSphere<MeshSmoothNormals>(state, [](MeshSmoothNormals& smooth) { smooth.maxAngle.setValue(60); });
}
BENCHMARK(SmoothNormalsSphere200x200)->Unit(benchmark::kMillisecond);

void TransformSphere200x200(benchmark::State& state) {
    runOverSphere<MeshTransform>(state, [](MeshTransform& transform) {
        transform.translation.setValue({1, 2, 3});
        transform.rotation.setValue({0.3f, 0.2f, 0.1f});
        transform.scale.setValue({2, 1, 0.5f});
    });
}
BENCHMARK(TransformSphere200x200)->Unit(benchmark::kMillisecond);

void WaveSphere200x200(benchmark::State& state) {
    runOverSphere<MeshWave>(state, [](MeshWave& wave) {
        wave.gain.setValue({1, 1, 1});
        wave.frequency1.setValue({3, 4, 5});
        wave.amplitude1.setValue({0.1f, 0.1f, 0.1f});
        wave.phase2.setValue({0.5f, 0.5f, 0.5f});
        wave.frequency2.setValue({2, 2, 2});
        wave.amplitude2.setValue({0.05f, 0.05f, 0.05f});
    });
}
BENCHMARK(WaveSphere200x200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
