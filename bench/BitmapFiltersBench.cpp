// Cost of the blur at 1024 x 1024 against its radius, for every kernel, in
// both directions: a blur must cost about the same at any radius.
#include "bitmap/Blur.h"

#include "HashedSource.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

void Blur_1024Both(benchmark::State& state) {
    static bench::HashedSource source(1024, 1024, 0);
    Blur blur;
    blur.appendInput(&source);
    blur.kernel.setValue(int32_t(state.range(0)));
    blur.direction.setValue(Blur::BOTH);
    blur.radius.setValue(int32_t(state.range(1)));
    blur.gain.setValue(16);
    for (auto _ : state) {
        blur.invalidate();
        blur.execute();
        benchmark::DoNotOptimize(blur.bitmap().pixels());
    }
    double pixels = double(blur.bitmap().pixelCount()) * double(state.iterations());
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
}
BENCHMARK(Blur_1024Both)
    ->ArgNames({"kernel", "radius"})
    ->ArgsProduct({{0, 1, 2}, {4, 64, 1024}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
