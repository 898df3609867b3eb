// Speed of the work an author waits for: rendering a range of the built-in
// show to PNG files and exporting it as a video, the first 24 s at 1280 x 720
// and 25 frames a second. Faster than real time means frames per second
// above 25. Wall-clock: drawing, encoding and the encoder process overlap.
#include "app/CommandLine.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace tarnwick {
namespace {

constexpr int32_t FRAMES = 24 * 25 + 1;

void runRange(benchmark::State& state, std::vector<std::string> args, int32_t frames) {
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tarnwick-range-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    for (std::string& arg : args) {
        if (arg.starts_with("OUT/")) arg = (directory / arg.substr(4)).string();
    }
    for (auto _ : state) {
        std::ostringstream out, err;
        if (runCommand(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(directory);
}

void RenderFirst24SecondsToPng(benchmark::State& state) {
    runRange(state,
             {"render", "--out", "OUT/frame.png", "--from", "0", "--to", "24", "--fps", "25", "--width", "1280",
              "--height", "720"},
             FRAMES);
}
BENCHMARK(RenderFirst24SecondsToPng)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void ExportFirst24SecondsToVideo(benchmark::State& state) {
    runRange(state,
             {"export", "--out", "OUT/show.mp4", "--to", "24", "--no-music", "--width", "1280", "--height", "720"},
             FRAMES - 1);
}
BENCHMARK(ExportFirst24SecondsToVideo)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
