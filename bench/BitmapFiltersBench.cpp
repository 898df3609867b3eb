// Cost of the blur at 1024 x 1024 against its radius, for every kernel, in
// both directions: a blur must cost about the same at any radius.
#include "bitmap/Blur.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

// A fixed 1024 x 1024 input of hashed pixels, so no two neighbours are alike.
class HashedSource final : public BitmapOperator {
public:
    HashedSource() : BitmapOperator(1024, 1024) {
        for (int32_t i = 0; i < bitmap_.pixelCount(); ++i) {
            uint32_t h = uint32_t(i) * 2654435761u;
            h ^= h >> 15;
            h *= 2246822519u;
            h ^= h >> 13;
            bitmap_.pixels()[i] = Pixel{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24)};
        }
        markClean();
    }
    int32_t typeId() const override { return -1; }
    void compute() override {}
    void adjustSize() override {}
};

void Blur_1024Both(benchmark::State& state) {
    static HashedSource source;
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
