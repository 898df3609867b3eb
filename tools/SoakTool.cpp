// soak: plays the built-in show off-screen for a given stretch of show time
// with random seeks, pauses and changes of size and sampling, and checks
// that the player holds up: the resident set stays flat after the first pass
// through the show, no GL error is pending after any frame, and a frame
// reached by a seek equals the frame reached by playing to the same time.
// The show plays in a loop over its first minute; the first pass is the
// first time through it. Every frame after a seek is compared, simulations
// with trails and flocks included: a seek restores them exactly.
//   soak --minutes 30 --seed 7
#include "app/EmbeddedShow.h"
#include "app/player/LoadedShow.h"
#include "core/Project.h"
#include "platform/gl/GlContext.h"
#include "platform/window/AppWindow.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace tarnwick {
namespace {

// Frames are drawn at whole multiples of this, so that any time a seek lands
// on was also drawn by playing.
constexpr int32_t FRAME_MS = 40;
constexpr int32_t LOOP_MS = 60000;
// The settings the player is restarted with: window size, quality and
// samples per pixel. All take the lowest quality, whose frame is the
// cheapest to draw: the soak is about what stays alive and what a seek
// reaches, which the frame's size does not change, and a larger frame on a
// restart would grow the resident set past what the first pass measured.
struct PlayerSettings {
    TextureSize size;
    int32_t quality;
    int32_t sampling;
};
constexpr PlayerSettings PLAYER_SETTINGS[] = {{{320, 240}, 0, 0}, {{256, 144}, 0, 2}, {{200, 200}, 0, 4}};
// Growth of the resident set allowed after the first pass: allocator noise,
// not a leak that grows with every pass.
constexpr int64_t RSS_SLACK_BYTES = 24 << 20;

int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

float showLength(const Project& project) {
    float end = 0;
    for (const auto& track : project.tracks) {
        for (const auto& clip : track->clips) end = std::max(end, clip->end);
    }
    return end;
}

struct Options {
    double minutes = 1;
    uint32_t seed = 1;
};

struct Figures {
    int64_t frames = 0, seeks = 0, pauses = 0, resizes = 0, seeksCompared = 0;
    int64_t rssAfterFirstPass = 0, rssPeak = 0;
    double slowestFrameMs = 0;
};

// One choice of settings: its window, render context and loaded show.
// Reopened on a change, as the player would be restarted with new settings.
struct Player {
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<RenderContext> render;
    std::unique_ptr<Project> project;
};

bool open(Player& player, const PlayerSettings& chosen) {
    const TextureSize size = chosen.size;
    player.project.reset();
    player.render.reset();
    player.window.reset();
    OpenedWindow window = openHeadless({size.width, size.height, false, 0});
    if (!window) {
        std::fprintf(stderr, "soak: cannot draw off-screen: %s\n", window.error().message.c_str());
        return false;
    }
    player.window = std::move(*window);
    player.render = std::make_unique<RenderContext>(player.window->context(), size);
    Settings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.quality = chosen.quality;
    settings.sampling = chosen.sampling;
    auto loaded = loadShow(embeddedShow(), settings, *player.window);
    if (!loaded) {
        std::fprintf(stderr, "soak: the built-in show does not load: %s\n", describe(loaded.error()).c_str());
        return false;
    }
    player.project = std::move(*loaded);
    prepareFrameState();
    return true;
}

int run(const Options& options) {
    std::mt19937 random(options.seed);
    Player player;
    size_t settingsIndex = 0;
    if (!open(player, PLAYER_SETTINGS[settingsIndex])) return 1;
    // Playing loops over the show's first minute at most (the placeholder
    // show lasts an hour), so that seeks land on frames already played.
    const int32_t lengthMs = std::clamp(int32_t(showLength(*player.project) * 1000.0f) / FRAME_MS * FRAME_MS,
                                        FRAME_MS, LOOP_MS);
    const int64_t totalFrames = int64_t(options.minutes * 60000.0) / FRAME_MS;

    // Pictures reached by playing, by settings and time.
    std::map<std::pair<size_t, int32_t>, size_t> played;
    Figures figures;
    int32_t showMs = 0;
    bool firstPassDone = false;
    bool seeked = false;
    // Frames are recorded as reached by playing from the start of a
    // choice of settings until its first seek or return to the start.
    bool recording = true;
    int32_t pausedFrames = 0;
    for (int64_t frame = 0; frame < totalFrames; ++frame) {
        auto start = std::chrono::steady_clock::now();
        drawShowFrame(*player.project, float(showMs) / 1000.0f);
        std::vector<uint8_t> picture = player.window->readFrame();
        figures.slowestFrameMs = std::max(
            figures.slowestFrameMs,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        player.window->present();
        ++figures.frames;
        if (GLenum error = player.window->context().gl.GetError(); error != GL_NO_ERROR) {
            std::fprintf(stderr, "soak: GL error 0x%x pending after the frame at %d ms\n", error, showMs);
            return 1;
        }
        size_t hash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(picture.data()), picture.size()));
        auto key = std::make_pair(settingsIndex, showMs);
        if (seeked) {
            auto found = played.find(key);
            if (found != played.end()) {
                ++figures.seeksCompared;
                if (found->second != hash) {
                    std::fprintf(stderr, "soak: the frame at %d ms after a seek differs from the one played\n",
                                 showMs);
                    return 1;
                }
            }
        } else if (recording) {
            played.emplace(key, hash);
        }
        seeked = false;

        int64_t rss = residentBytes();
        figures.rssPeak = std::max(figures.rssPeak, rss);
        if (firstPassDone && rss > figures.rssAfterFirstPass + RSS_SLACK_BYTES) {
            std::fprintf(stderr, "soak: resident set grew from %lld to %lld bytes\n",
                         static_cast<long long>(figures.rssAfterFirstPass), static_cast<long long>(rss));
            return 1;
        }

        // What the next frame is: mostly the next one in time, sometimes a
        // pause, a seek or (after the first pass) other settings.
        if (pausedFrames > 0) {
            --pausedFrames;
            continue;
        }
        uint32_t roll = random() % 1000;
        if (!firstPassDone) {
            showMs += FRAME_MS;
        } else if (roll < 10) {
            ++figures.seeks;
            showMs = int32_t(random() % uint32_t(lengthMs / FRAME_MS)) * FRAME_MS;
            seeked = true;
            recording = false;
            continue;
        } else if (roll < 15) {
            ++figures.pauses;
            pausedFrames = int32_t(random() % 50);
            continue;
        } else if (roll < 16) {
            ++figures.resizes;
            settingsIndex = (settingsIndex + 1) % std::size(PLAYER_SETTINGS);
            if (!open(player, PLAYER_SETTINGS[settingsIndex])) return 1;
            showMs = 0;
            recording = true;
            continue;
        } else {
            showMs += FRAME_MS;
        }
        if (showMs >= lengthMs) {
            showMs = 0;
            // The first pass has drawn every frame once at the first
            // resolution; the others are met by now too when resizes come.
            if (!firstPassDone) {
                firstPassDone = true;
                figures.rssAfterFirstPass = residentBytes();
            }
            // Playing on from here is like a seek back to the start.
            seeked = true;
            recording = false;
        }
    }
    std::printf("soak: %.1f min of show time (%lld frames at %d ms), seed %u: %lld seeks (%lld compared with "
                "played frames), %lld pauses, %lld changes of settings; resident set %.1f MiB after the first pass, "
                "%.1f MiB at most; slowest frame %.1f ms\n",
                options.minutes, static_cast<long long>(figures.frames), FRAME_MS, options.seed,
                static_cast<long long>(figures.seeks), static_cast<long long>(figures.seeksCompared),
                static_cast<long long>(figures.pauses), static_cast<long long>(figures.resizes),
                double(figures.rssAfterFirstPass) / (1 << 20), double(figures.rssPeak) / (1 << 20),
                figures.slowestFrameMs);
    return 0;
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
    tarnwick::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
            options.minutes = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            options.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: soak [--minutes SHOW_MINUTES] [--seed N]\n");
            return 2;
        }
    }
    if (!(options.minutes > 0)) {
        std::fprintf(stderr, "soak: --minutes takes a positive number\n");
        return 2;
    }
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return tarnwick::run(options);
}
