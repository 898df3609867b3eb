// Throughput of the combining, sizing and geometric bitmap operators and of
// text drawing, at 512 x 512 output, reported in Mpixel/s.
#include "bitmap/GeometricFilters.h"
#include "bitmap/Merge.h"
#include "bitmap/Sizing.h"
#include "bitmap/Text.h"

#include "HashedSource.h"

#include <benchmark/benchmark.h>

namespace tarnwick {
namespace {

// Re-executes op on every iteration; its inputs stay clean.
void measureCombine(benchmark::State& state, BitmapOperator& op) {
    // Each iteration invalidates op and then executes it, so every timed pass holds one full
    // recomputation; DoNotOptimize keeps the pixel buffer's address observable so that work cannot
    // be dropped from the loop.
    for (auto _ : state) {
        op.invalidate();
        op.execute();
        benchmark::DoNotOptimize(op.bitmap().pixels());
    }
    // The count comes from the last output times the number of passes: a 512 x 512 bitmap over
    // 1,000 iterations gives 262,144,000 pixels, which kIsRate then divides by the elapsed
    // seconds.
    double pixels = double(op.bitmap().pixelCount()) * double(state.iterations());
    // Shown as pixels per second: "33M/s" reads as 33 Mpixel/s.
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
}

// Both sources are function-local statics, built once on first use and shared by every benchmark
// that calls this, so building them never falls inside a timed loop; any seed other than 1 returns
// the second.
bench::HashedSource& source512(uint32_t seed = 1) {
    static bench::HashedSource first(512, 512, 1);
    static bench::HashedSource second(512, 512, 2);
    return seed == 1 ? first : second;
}

void mergeWith(benchmark::State& state, int32_t blendOp, int32_t alphaMode) {
    // A fresh Merge per benchmark reads the two different shared sources, so the blend combines
    // distinct pixels; clamp stays at 1 and only the blend and alpha arguments vary between the
    // runs below.
    Merge merge;
    merge.appendInput(&source512(1));
    merge.appendInput(&source512(2));
    merge.blendOp.setValue(blendOp);
    merge.alphaMode.setValue(alphaMode);
    merge.clamp.setValue(1);
    measureCombine(state, merge);
}

void Merge_WeightedMixUnion(benchmark::State& state) { mergeWith(state, 0, 0); }
BENCHMARK(Merge_WeightedMixUnion);

void Merge_WeightedMixAlphaFirst(benchmark::State& state) { mergeWith(state, 0, 2); }
BENCHMARK(Merge_WeightedMixAlphaFirst);

void Merge_MultiplyUpperAlpha(benchmark::State& state) { mergeWith(state, 1, 5); }
BENCHMARK(Merge_MultiplyUpperAlpha);

void Merge_DodgeProductAlpha(benchmark::State& state) { mergeWith(state, 4, 3); }
BENCHMARK(Merge_DodgeProductAlpha);

void Merge_RemainderLowerAlpha(benchmark::State& state) { mergeWith(state, 10, 4); }
BENCHMARK(Merge_RemainderLowerAlpha);

void Merge_Mask(benchmark::State& state) { mergeWith(state, 0, 6); }
BENCHMARK(Merge_Mask);

void CanvasSize_Tiled(benchmark::State& state) {
    // Each of these inputs is a static local of its own benchmark, sized apart from the 512
    // sources (128 x 128 here), built on that benchmark's first run and reused by later runs.
    static bench::HashedSource tile(128, 128, 3);
    CanvasSize canvas;
    canvas.appendInput(&tile);
    canvas.tile.setValue(1);
    canvas.alignX.setValue(1);
    measureCombine(state, canvas);
}
BENCHMARK(CanvasSize_Tiled);

void CanvasSize_Centred(benchmark::State& state) {
    static bench::HashedSource smaller(256, 256, 4);
    CanvasSize canvas;
    canvas.appendInput(&smaller);
    canvas.alignX.setValue(1);
    canvas.alignY.setValue(1);
    measureCombine(state, canvas);
}
BENCHMARK(CanvasSize_Centred);

void ImageSize_NearestDown(benchmark::State& state) {
    static bench::HashedSource larger(1024, 1024, 5);
    ImageSize image;
    image.appendInput(&larger);
    measureCombine(state, image);
}
BENCHMARK(ImageSize_NearestDown);

void ImageSize_BilinearUp(benchmark::State& state) {
    // The 200 x 200 input is smaller than the 1024 x 1024 one above, and filter is set to 1 here
    // while ImageSize_NearestDown leaves it at its default; those are the only differences between
    // the two.
    static bench::HashedSource smaller(200, 200, 6);
    ImageSize image;
    image.appendInput(&smaller);
    image.filter.setValue(1);
    measureCombine(state, image);
}
BENCHMARK(ImageSize_BilinearUp);

void displaceWith(benchmark::State& state, int32_t gradientMode, int32_t wrap) {
    // Both shared sources go in, as with Merge; amount stays fixed, and only the gradient mode and
    // wrap arguments differ between the two runs.
    Displace displace;
    displace.appendInput(&source512(1));
    displace.appendInput(&source512(2));
    displace.amount.setValue({40, -25});
    displace.gradientMode.setValue(gradientMode);
    displace.wrap.setValue(wrap);
    measureCombine(state, displace);
}

void Displace_OffsetsWrapped(benchmark::State& state) { displaceWith(state, 0, 1); }
BENCHMARK(Displace_OffsetsWrapped);

void Displace_SlopeClamped(benchmark::State& state) { displaceWith(state, 1, 0); }
BENCHMARK(Displace_SlopeClamped);

void PolarCoords_Disc(benchmark::State& state) {
    PolarCoords polar;
    polar.appendInput(&source512());
    measureCombine(state, polar);
}
BENCHMARK(PolarCoords_Disc);

void Transform2D_RotateZoom(benchmark::State& state) {
    Transform2D transform;
    transform.appendInput(&source512());
    transform.rotation.setValue(23);
    transform.zoom.setValue({200, 300});
    transform.pivot.setValue({128, 128});
    transform.translate.setValue({10, -7});
    measureCombine(state, transform);
}
BENCHMARK(Transform2D_RotateZoom);

// For information: one line of anti-aliased text over an input.
void Text_Line(benchmark::State& state) {
    // Text reads the first shared source like PolarCoords and Transform2D; its string and font
    // family are assigned directly, while size, position, colour and hint go through setValue.
    Text text;
    text.appendInput(&source512());
    text.text = "The quick brown fox jumps";
    text.fontFamily = "Arial";
    text.size.setValue(20);
    text.position.setValue({8, 100});
    text.color.setValue({255, 255, 255, 255});
    text.hint.setValue(3);
    measureCombine(state, text);
}
BENCHMARK(Text_Line);

}  // namespace
}  // namespace tarnwick
