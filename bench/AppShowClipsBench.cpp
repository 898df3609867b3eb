// Where the built-in show's frame time goes: every clip of the show's source
// (shows/tarnwick/main.tws, read at run time, so edits need no rebuild)
// drawn on its own between two glFinish calls, at 1280 x 720, single-sampled,
// at the default quality, with the post-process anti-aliasing pass timed the
// same way after each frame. Prints, for the whole show and each section of
// the song, the frame times and the clips by their share of the time (mean
// and worst milliseconds, and the processor time of all the program's
// threads, which a shared machine's load changes less), heaviest first. The
// glFinish calls keep the driver from overlapping one clip's drawing with
// the next, so the sum runs a little over ShowFrameTimes' frame time; the
// shares are what count.
//
//   app_bench --benchmark_filter=ShowClipTimes
//
// TARNWICK_CLIP_STEP=N times every Nth frame of the show at 25 frames a
// second (5 unless given); TARNWICK_RANGE=A:B only the frames from A to B
// seconds.
#include "app/player/LoadedShow.h"
#include "authoring/Compiler.h"
#include "authoring/SourceFiles.h"
#include "authoring/SourceParser.h"
#include "platform/window/AppWindow.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"
#include "render/PostAntiAliasing.h"
#include "render/RenderContext.h"
#include "render/RenderOperator.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr int32_t WIDTH = 1280;
constexpr int32_t HEIGHT = 720;
constexpr double FPS = 25.0;
constexpr double BAR = 4 * 60.0 / 126.0;

// The song's sections, by their first bar.
struct Section {
    const char* name;
    double firstBar;
};
constexpr Section SECTIONS[] = {{"intro", 0},      {"build", 8},     {"drop", 16},
                                {"breakdown", 32}, {"drop two", 48}, {"outro", 72}};

size_t sectionAt(double seconds) {
    size_t found = 0;
    for (size_t i = 0; i < std::size(SECTIONS); ++i) {
        if (seconds >= SECTIONS[i].firstBar * BAR - 1e-6) found = i;
    }
    return found;
}

using Clock = std::chrono::steady_clock;

struct ClipCost {
    double total = 0;
    double worst = 0;
    double processor = 0;
    int32_t frames = 0;
    void add(double ms, double processorMs) {
        total += ms;
        worst = std::max(worst, ms);
        processor += processorMs;
        ++frames;
    }
};

// User and system time of every thread of the process, the driver's too: a
// shared machine's load changes it far less than the wall clock.
double processorMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct SectionCosts {
    std::map<std::string, ClipCost> clips;
    std::vector<double> frames;
};

// The operator name of each clip of the source's timeline, in the order of
// the project's tracks and clips.
std::vector<std::vector<std::string>> clipNames(const ShowModel& show) {
    std::vector<std::vector<std::string>> names;
    for (size_t track = 0; track < show.tracks.size(); ++track) {
        auto& row = names.emplace_back();
        for (const ClipRecord& clip : show.tracks[track].clips) row.push_back(referenceText(clip.op));
    }
    return names;
}

void printSection(const std::string& title, const SectionCosts& costs) {
    if (costs.frames.empty()) return;
    std::vector<double> sorted = costs.frames;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double ms : sorted) sum += ms;
    double processor = 0;
    for (auto& [name, cost] : costs.clips) processor += cost.processor;
    std::printf("\n%s: %zu frames, mean %.1f ms, p95 %.1f ms, worst %.1f ms; processor %.1f ms a frame\n",
                title.c_str(), sorted.size(), sum / double(sorted.size()),
                sorted[std::min(sorted.size() - 1, size_t(0.95 * double(sorted.size())))], sorted.back(),
                processor / double(sorted.size()));
    std::vector<std::pair<std::string, ClipCost>> clips(costs.clips.begin(), costs.clips.end());
    std::sort(clips.begin(), clips.end(), [](auto& a, auto& b) { return a.second.total > b.second.total; });
    for (auto& [name, cost] : clips) {
        double perFrame = cost.total / double(sorted.size());
        if (perFrame < 0.2) continue;
        std::printf("  %-24s %6.1f ms a frame (%4.1f %%), %6.1f ms while on, worst %6.1f, processor %6.1f ms a frame\n",
                    name.c_str(), perFrame, 100.0 * cost.total / sum, cost.total / double(cost.frames), cost.worst,
                    cost.processor / double(sorted.size()));
    }
}

void ShowClipTimes(benchmark::State& state) {
    SourceFiles files(std::filesystem::path(TARNWICK_SHOW_SOURCE).parent_path());
    std::ifstream in(TARNWICK_SHOW_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    auto show = parseShowSource(text.str(), TARNWICK_SHOW_SOURCE, files);
    if (!show) return state.SkipWithError(describe(show.error()).c_str());
    auto stream = compileShowModel(*show, TARNWICK_SHOW_SOURCE);
    if (!stream) return state.SkipWithError(describe(stream.error()).c_str());

    Settings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.aspectRatio = 16.0f / 9.0f;
    settings.sampling = 0;
    settings.postAntiAliasing = true;
    settings.quality = 2;
    OpenedWindow opened = openHeadless({WIDTH, HEIGHT, false, 0});
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
    AppWindow& window = **opened;
    RenderContext render(window.context(), {WIDTH, HEIGHT});
    auto loaded = loadShow(*stream, settings, window);
    if (!loaded) return state.SkipWithError(describe(loaded.error()).c_str());
    Project& project = **loaded;
    auto names = clipNames(*show);
    if (names.size() != project.tracks.size()) return state.SkipWithError("the source's tracks are not the show's");
    prepareFrameState();
    PostAntiAliasing antiAliasing;
    const GlFunctions& gl = window.context().gl;

    const char* stepText = std::getenv("TARNWICK_CLIP_STEP");
    const size_t step = std::max(1, stepText ? std::atoi(stepText) : 5);
    double from = 0, to = silentShowLength(project.tracks);
    if (const char* range = std::getenv("TARNWICK_RANGE")) std::sscanf(range, "%lf:%lf", &from, &to);

    std::vector<SectionCosts> sections(std::size(SECTIONS));
    SectionCosts whole;
    for (auto _ : state) {
        for (auto frame = size_t(from * FPS); double(frame) / FPS < to; frame += step) {
            const double seconds = double(frame) / FPS;
            const float t = frameTime(seconds);
            SectionCosts& section = sections[sectionAt(seconds)];
            double frameMs = 0;
            auto timed = [&](const std::string& name, auto&& draw) {
                gl.Finish();
                Clock::time_point start = Clock::now();
                const double processorBefore = processorMilliseconds();
                draw();
                gl.Finish();
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                double processorMs = processorMilliseconds() - processorBefore;
                section.clips[name].add(ms, processorMs);
                whole.clips[name].add(ms, processorMs);
                frameMs += ms;
            };
            // drawShowFrame, clip by clip.
            timed("(clear)", [&] {
                project.setTime(t);
                antiAliasing.beginFrame({WIDTH, HEIGHT});
                gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, RenderContext::current().screenFramebuffer);
                gl.ClearColor(0, 0, 0, 0);
                gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                gl.Enable(GL_NORMALIZE);
                gl.CullFace(GL_BACK);
                gl.Enable(GL_CULL_FACE);
            });
            for (size_t track = 0; track < project.tracks.size(); ++track) {
                auto& clips = project.tracks[track]->clips;
                for (size_t i = 0; i < clips.size(); ++i) {
                    Clip& clip = *clips[i];
                    if (!(clip.start <= t && t < clip.end)) continue;
                    timed(names[track][i], [&] {
                        gl.PushAttrib(GL_LIGHTING_BIT);
                        applyLocalTime(clip, t);
                        auto* renderable = dynamic_cast<RenderOperator*>(clip.op);
                        if (renderable && renderable->isRenderable()) renderable->render();
                        gl.PopAttrib();
                    });
                    break;
                }
            }
            timed("(end of frame)", [&] {
                gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, RenderContext::current().screenFramebuffer);
                RenderContext::current().pool.endFrame();
            });
            timed("(post anti-aliasing)", [&] { antiAliasing.apply({WIDTH, HEIGHT}); });
            timed("(present)", [&] { window.present(); });
            section.frames.push_back(frameMs);
            whole.frames.push_back(frameMs);
        }
    }
    std::printf("\nClip times at %dx%d, quality 2, single-sampled with the post pass, every %zu frame(s)\n", WIDTH,
                HEIGHT, step);
    printSection("whole show", whole);
    for (size_t i = 0; i < std::size(SECTIONS); ++i) printSection(SECTIONS[i].name, sections[i]);
    std::fflush(stdout);
    loaded->reset();
}
BENCHMARK(ShowClipTimes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace tarnwick
