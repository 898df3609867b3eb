// Throughput of the bitmap generators and filters at 512 x 512, reported in
// Mpixel/s, each execution recomputing the whole bitmap.
#include "bitmap/Blur.h"
#include "bitmap/Generators.h"
#include "bitmap/PerlinNoise.h"
#include "bitmap/ToneFilters.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

// Two fixed colours used by several benchmarks below; their fourth components differ, 200 against
// 255.
constexpr Color ORANGE{250, 140, 20, 200};
constexpr Color TEAL{10, 160, 150, 255};

// Re-executes op on every iteration; its inputs stay clean.
void measure(benchmark::State& state, BitmapOperator& op) {
    // Invalidating before each execute makes every pass recompute the whole bitmap; DoNotOptimize
    // keeps the pixel pointer observable so the loop's work stays in.
    for (auto _ : state) {
        op.invalidate();
        op.execute();
        benchmark::DoNotOptimize(op.bitmap().pixels());
    }
    // Pixels per pass times passes: 512 x 512 is 262,144 pixels, so 500 iterations count
    // 131,072,000, which kIsRate turns into a rate over the elapsed time.
    double pixels = double(op.bitmap().pixelCount()) * double(state.iterations());
    // Shown as pixels per second: "33M/s" reads as 33 Mpixel/s.
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
}

// A 512 x 512 source with detail in every channel, computed once.
PerlinNoise& noiseSource() {
    // While the static is dirty its parameters are set and it executes; once it is clean, later
    // calls return it as it stands, so its generation stays out of every timed loop that reads it.
    static PerlinNoise noise;
    if (noise.isDirty()) {
        noise.octaves.setValue(6);
        noise.colorLow.setValue({0, 40, 255, 0});
        noise.colorHigh.setValue({255, 220, 0, 255});
        noise.execute();
    }
    return noise;
}

void Canvas_Fill(benchmark::State& state) {
    Canvas canvas;
    canvas.color.setValue(ORANGE);
    measure(state, canvas);
}
BENCHMARK(Canvas_Fill);

void Rect_Alone(benchmark::State& state) {
    Rect rect;
    rect.position.setValue({32, 64});
    rect.size.setValue({128, 100});
    rect.color.setValue(ORANGE);
    measure(state, rect);
}
BENCHMARK(Rect_Alone);

void Rect_OverInput(benchmark::State& state) {
    Rect rect;
    rect.appendInput(&noiseSource());
    rect.position.setValue({32, 64});
    rect.size.setValue({128, 100});
    rect.color.setValue(ORANGE);
    measure(state, rect);
}
BENCHMARK(Rect_OverInput);

void Gradient_Mode(benchmark::State& state) {
    Gradient gradient;
    // The input is attached only when range(1) is non-zero; ArgsProduct over {0, 3} and {0, 1}
    // gives four runs, each mode with and without the shared noise.
    if (state.range(1)) gradient.appendInput(&noiseSource());
    gradient.mode.setValue(int32_t(state.range(0)));
    gradient.start.setValue({40, 30});
    gradient.end.setValue({200, 180});
    gradient.colorA.setValue(ORANGE);
    gradient.colorB.setValue(TEAL);
    gradient.curve.setValue({100, 128, 160, 128});
    measure(state, gradient);
}
BENCHMARK(Gradient_Mode)->ArgNames({"mode", "input"})->ArgsProduct({{0, 3}, {0, 1}});

void Radial_Mode(benchmark::State& state) {
    Radial radial;
    if (state.range(1)) radial.appendInput(&noiseSource());
    radial.mode.setValue(int32_t(state.range(0)));
    radial.center.setValue({120, 140});
    radial.radius.setValue(100);
    radial.colorA.setValue(ORANGE);
    radial.colorB.setValue(TEAL);
    radial.curve.setValue({100, 128, 160, 128});
    measure(state, radial);
}
// Three modes times input or none: six runs.
BENCHMARK(Radial_Mode)->ArgNames({"mode", "input"})->ArgsProduct({{0, 1, 3}, {0, 1}});

void PerlinNoise_EightOctaves(benchmark::State& state) {
    PerlinNoise noise;
    noise.persistence.setValue(160);
    noise.octaves.setValue(8);
    noise.seed.setValue(7);
    // Only seamless comes from the argument, so the two runs differ in that one parameter.
    noise.seamless.setValue(int32_t(state.range(0)));
    noise.colorHigh.setValue(ORANGE);
    measure(state, noise);
}
BENCHMARK(PerlinNoise_EightOctaves)->ArgName("seamless")->Arg(0)->Arg(1);

void Blur_GaussianRadius16Both(benchmark::State& state) {
    Blur blur;
    blur.appendInput(&noiseSource());
    blur.kernel.setValue(2);
    blur.direction.setValue(2);
    // Wrap comes from the argument; kernel, direction, radius and gain stay fixed, so the two runs
    // differ only in wrap.
    blur.wrap.setValue(int32_t(state.range(0)));
    blur.radius.setValue(16);
    blur.gain.setValue(16);
    measure(state, blur);
}
BENCHMARK(Blur_GaussianRadius16Both)->ArgName("wrap")->Arg(0)->Arg(1);

void Blur_BoxRadius2(benchmark::State& state) {
    Blur blur;
    blur.appendInput(&noiseSource());
    blur.kernel.setValue(0);
    // Three runs, one for each direction value 0, 1 and 2, with kernel, radius and gain fixed.
    blur.direction.setValue(int32_t(state.range(0)));
    blur.radius.setValue(2);
    blur.gain.setValue(20);
    measure(state, blur);
}
BENCHMARK(Blur_BoxRadius2)->ArgName("direction")->Arg(0)->Arg(1)->Arg(2);

void AdjustLevel2D_Levels(benchmark::State& state) {
    AdjustLevel2D adjust;
    adjust.appendInput(&noiseSource());
    adjust.inLow.setValue({20, 30, 0, 0});
    adjust.inHigh.setValue({200, 240, 255, 255});
    adjust.curve.setValue({90, 128, 170, 128});
    adjust.outLow.setValue({10, 0, 0, 0});
    adjust.outHigh.setValue({255, 250, 200, 255});
    measure(state, adjust);
}
BENCHMARK(AdjustLevel2D_Levels);

void DetectEdges_Mode(benchmark::State& state) {
    DetectEdges edges;
    edges.appendInput(&noiseSource());
    edges.strength.setValue(60);
    // Three runs over edgeMode 0, 1 and 2, each at a fixed strength of 60.
    edges.edgeMode.setValue(int32_t(state.range(0)));
    measure(state, edges);
}
BENCHMARK(DetectEdges_Mode)->ArgName("edgeMode")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace tarnwick
