// Reads any bytes as a show stream, as the player does, and draws the loaded
// show at a few times on an off-screen context opened once for the run, so
// the render operators run too. A stream may be refused; it may not crash,
// hang or exhaust memory, and no GL error may be left after a frame.
#include "core/Project.h"
#include "platform/gl/GlContext.h"
#include "platform/window/AppWindow.h"
#include "project/ProjectReader.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t WIDTH = 64;
constexpr int32_t HEIGHT = 48;
// No stream may load for longer than 10 s or make one frame take longer than
// 1 s in the release build; the sanitizers make this build about three times
// slower, so the limits here are three times those.
constexpr double SANITIZER_SLOWDOWN = 3.0;
constexpr double MAX_LOAD_SECONDS = 10.0 * SANITIZER_SLOWDOWN;
constexpr double MAX_FRAME_SECONDS = 1.0 * SANITIZER_SLOWDOWN;

// Wall-clock and processor time (of every thread) since a start. A stream
// breaks a limit only when both exceed it: on a busy machine the wall clock
// alone grows with the other load (a frame of 0.4 s took 3.25 s once), and
// the processor time alone counts the driver's threads twice over.
class Stopwatch {
public:
    bool exceeds(double limit) const { return wallSeconds() > limit && processorSeconds() > limit; }
    double wallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    }
    double processorSeconds() const { return double(std::clock() - processorStart_) / CLOCKS_PER_SEC; }

private:
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
    std::clock_t processorStart_ = std::clock();
};

struct Screen {
    std::unique_ptr<tarnwick::AppWindow> window;
    std::unique_ptr<tarnwick::RenderContext> render;
};

Screen& screen() {
    static Screen opened = [] {
        // Fuzzing in parallel must not share or grow the user's shader cache.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        Screen made;
        tarnwick::OpenedWindow window = tarnwick::openHeadless({WIDTH, HEIGHT, false, 0});
        if (!window) {
            std::fprintf(stderr, "no off-screen OpenGL: %s\n", window.error().message.c_str());
            std::abort();
        }
        made.window = std::move(*window);
        made.render = std::make_unique<tarnwick::RenderContext>(made.window->context(),
                                                                tarnwick::TextureSize{WIDTH, HEIGHT});
        tarnwick::prepareFrameState();
        return made;
    }();
    return opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnwick;
    Screen& opened = screen();
    // Every input starts with an empty pool, as a fresh player would: the
    // textures the last one released would otherwise be kept for a while.
    opened.render->pool.deleteReleased();
    Settings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.vertexTextureSupport = opened.window->context().limits.maxVertexTextureImageUnits > 0;
    Project project;
    project.setResolution(WIDTH, HEIGHT);
    Stopwatch loading;
    ProjectReader reader(std::span(data, size), settings, project);
    bool loaded = reader.run().has_value();
    if (loading.exceeds(MAX_LOAD_SECONDS)) {
        std::fprintf(stderr, "loading took %.1f s (%.1f s of processor time)\n", loading.wallSeconds(),
                     loading.processorSeconds());
        std::abort();
    }
    if (!loaded) return 0;
    const GlFunctions& gl = opened.window->context().gl;
    for (float t : {0.0f, 1.5f, 7.25f, 0.5f}) {
        Stopwatch frame;
        drawShowFrame(project, t);
        gl.Finish();
        if (frame.exceeds(MAX_FRAME_SECONDS)) {
            std::fprintf(stderr, "the frame at %g s took %.2f s (%.2f s of processor time)\n", double(t),
                         frame.wallSeconds(), frame.processorSeconds());
            std::abort();
        }
        if (GLenum error = gl.GetError(); error != GL_NO_ERROR) {
            std::fprintf(stderr, "GL error 0x%x after the frame at %g s\n", error, double(t));
            std::abort();
        }
    }
    return 0;
}
