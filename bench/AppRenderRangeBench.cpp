// Speed of the work an author waits for: rendering a range of the built-in
// show to PNG files and exporting it as a video, the first 24 s at 1280 x 720
// and 25 frames a second. Faster than real time means frames per second
// above 25. Wall-clock: drawing, encoding and the encoder process overlap.
// On a shared machine the wall clock mostly measures the other load, so the
// processor time of the program and its encoder is reported too: cpu_ms per
// frame at most 80 means two otherwise idle cores keep up with real time.
#include "app/cli/CommandLine.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace tarnwick {
namespace {

constexpr int32_t FRAMES = 24 * 25;

// User and system time of this process and of its children waited for.
double processorSeconds() {
    double seconds = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
}

void runRange(benchmark::State& state, std::vector<std::string> args, int32_t frames) {
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tarnwick-range-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    for (std::string& arg : args) {
        if (arg.starts_with("OUT/")) arg = (directory / arg.substr(4)).string();
    }
    double processor = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        const double before = processorSeconds();
        if (runCommand(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        processor += processorSeconds() - before;
    }
    const double drawn = double(frames) * double(state.iterations());
    state.counters["fps"] = benchmark::Counter(drawn, benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = benchmark::Counter(drawn > 0 ? processor * 1000.0 / drawn : 0);
    std::filesystem::remove_all(directory);
}

// At the default multisampling (2, which a driver offering only 4 serves with
// 4) and single-sampled, framed for 16:9 as the show is.
void RenderFirst24SecondsToPng(benchmark::State& state) {
    runRange(state,
             {"render", "--out", "OUT/frame.png", "--from", "0", "--to", "24", "--fps", "25", "--width", "1280",
              "--height", "720", "--aspect", "16:9", "--sampling", std::to_string(state.range(0))},
             FRAMES);
}
BENCHMARK(RenderFirst24SecondsToPng)
    ->ArgName("sampling")
    ->Arg(2)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void ExportFirst24SecondsToVideo(benchmark::State& state) {
    runRange(state,
             {"export", "--out", "OUT/show.mp4", "--to", "24", "--no-music", "--width", "1280", "--height", "720",
              "--aspect", "16:9", "--sampling", std::to_string(state.range(0))},
             FRAMES);
}
BENCHMARK(ExportFirst24SecondsToVideo)
    ->ArgName("sampling")
    ->Arg(2)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarnwick
