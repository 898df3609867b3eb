// Cost of the synthesiser's voices: how many notes of a patch play at once
// in real time on one core ("voices" counter: voice-seconds of audio per
// second of work), and the whole show's track rendered start to finish.
#include "synth/ScoreParser.h"
#include "synth/SongRenderer.h"
#include "synth/Voice.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace tarnwick::synth {
namespace {

constexpr float BENCH_RATE = 44100.0f;
// Each note is held for the whole second the buffer lasts, so every note is
// one voice-second of audio.
constexpr int NOTES = 16;

Patch leadPatch() {
    Patch patch;
    patch.filter = FilterType::LowPass;
    patch.cutoff = 2000.0f;
    patch.filterEnv = 2000.0f;
    return patch;
}

Patch padPatch() {
    Patch patch = leadPatch();
    patch.unison = 7.0f;
    patch.detune = 0.3f;
    patch.spread = 0.9f;
    patch.lfoRate = 0.2f;
    patch.lfoDepth = 500.0f;
    return patch;
}

Patch kickPatch() {
    Patch patch;
    patch.waveform = Waveform::Sine;
    patch.pitchAmount = 30.0f;
    patch.sustain = 0.0f;
    return patch;
}

void voices(benchmark::State& state, Patch patch) {
    StereoBuffer buffer(static_cast<size_t>(BENCH_RATE));
    for (auto _ : state) {
        for (int note = 0; note < NOTES; ++note) {
            addVoice(patch, {0, int64_t(BENCH_RATE), 48.0f + float(note), 1.0f, uint32_t(note + 1)}, BENCH_RATE,
                     buffer);
        }
        benchmark::DoNotOptimize(buffer.left.data());
    }
    state.counters["voices"] = benchmark::Counter(double(NOTES) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(voices, saw_with_filter, leadPatch())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(voices, pad_seven_unison, padPatch())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(voices, kick, kickPatch())->Unit(benchmark::kMillisecond);

// The build renders this once; threads as many as the machine has.
void showTrack(benchmark::State& state) {
    std::ifstream file(TARNWICK_SCORE_PATH);
    std::stringstream text;
    text << file.rdbuf();
    auto score = parseScore(text.str(), TARNWICK_SCORE_PATH);
    if (!score) {
        state.SkipWithError(describe(score.error()).c_str());
        return;
    }
    for (auto _ : state) {
        StereoBuffer track = renderScore(*score, {});
        benchmark::DoNotOptimize(track.left.data());
    }
}
BENCHMARK(showTrack)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tarnwick::synth
