// The on-screen window on SDL2, with a compatibility-profile OpenGL context
// (the show draws with fixed-function GL and GLSL 1.20).
#include "platform/window/AppWindow.h"

#include "base/StderrCapture.h"

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

namespace {

// Key codes follow the keyboard layout, so the bracket keys are found where
// the layout has them.
std::optional<Key> playerKey(SDL_Keycode code) {
    switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_LEFTBRACKET: return Key::LeftBracket;
    case SDLK_RIGHTBRACKET: return Key::RightBracket;
    case SDLK_BACKSLASH: return Key::Backslash;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_f: return Key::F;
    case SDLK_i: return Key::I;
    case SDLK_l: return Key::L;
    case SDLK_m: return Key::M;
    case SDLK_q: return Key::Q;
    case SDLK_s: return Key::S;
    default: return std::nullopt;
    }
}

class SdlWindow final : public AppWindow {
public:
    SdlWindow(int32_t width, int32_t height, int32_t sampling, std::unique_ptr<GlContext> glContext,
              SDL_Window* window, SDL_GLContext context)
        : AppWindow(width, height, sampling, std::move(glContext)), window_(window), context_(context) {}

    // Destroying a full-screen window puts the desktop's display mode back.
    ~SdlWindow() override {
        releaseReadBack();
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
    }

    WindowEvents pumpMessages() override {
        WindowEvents events = WindowEvents::None;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                events = WindowEvents::QuitRequested;
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) {
                    events = WindowEvents::QuitRequested;
                } else if (std::optional<Key> key = playerKey(event.key.keysym.sym)) {
                    notePress({*key, (event.key.keysym.mod & KMOD_SHIFT) != 0, event.key.repeat != 0});
                }
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) events = WindowEvents::QuitRequested;
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int drawableWidth = 0;
                    int drawableHeight = 0;
                    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
                    context().gl.Viewport(0, 0, drawableWidth, drawableHeight);
                }
                break;
            default:
                break;
            }
        }
        return events;
    }

    void present() override { SDL_GL_SwapWindow(window_); }

    // Full screen switches the display to the window's own size, as opening
    // full screen does, so the show's frame keeps its size either way.
    void toggleFullScreen() override {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!full) {
            SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, width(), height(), 0, nullptr};
            SDL_SetWindowDisplayMode(window_, &mode);
        }
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN) != 0) return;
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};


// SDL falls back to drivers that show nothing when there is no display; a
// show nobody can see counts as no display unless those drivers were asked
// for by name.
bool drawsNowhere() {
    std::string_view driver = SDL_GetCurrentVideoDriver();
    if (driver != "offscreen" && driver != "dummy") return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !asked || driver != asked;
}

GlProc sdlProcAddress(const char* name) { return reinterpret_cast<GlProc>(SDL_GL_GetProcAddress(name)); }

// SDL's video, on the display it finds, and its OpenGL library start with
// the first window and stay until the process ends: unloading the library
// unloads the driver, whose code generator leaks on every unload.
Expected<void, Error> startVideo() {
    static bool started = false;
    if (started) return {};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return unexpectedError(ErrorKind::NoDisplay,
                               std::string("no display to open the window on: ") + SDL_GetError());
    }
    if (drawsNowhere()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return unexpectedError(ErrorKind::NoDisplay,
                               "no display to open the window on: neither an X11 nor a Wayland display is reachable "
                               "(DISPLAY and WAYLAND_DISPLAY)");
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        std::string message = std::string("no OpenGL library: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return unexpectedError(ErrorKind::NoContext, std::move(message));
    }
    started = true;
    return {};
}

}  // namespace

OpenedWindow openWindow(const WindowRequest& request) {
    // The display and driver libraries print their own warnings (a Wayland
    // library on a system without a Wayland session, say); the reasons that
    // matter come back through SDL_GetError.
    StderrCapture quiet;
    if (request.width <= 0 || request.height <= 0) {
        return unexpectedError(ErrorKind::BadWindowSize, "the window needs a positive size, not " +
                                                             std::to_string(request.width) + " x " +
                                                             std::to_string(request.height));
    }
    if (Expected<void, Error> started = startVideo(); !started) return unexpected(started.error());

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (request.fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string lastError;
    for (int32_t samples : samplingAttempts(request.sampling)) {
        detail::requestSdlFormat(samples);
        window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, request.width,
                                  request.height, flags);
        if (window) context = SDL_GL_CreateContext(window);
        if (context) break;
        lastError = SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!context) {
        return unexpectedError(ErrorKind::NoContext, "cannot create an OpenGL window: " + lastError);
    }

    Expected<std::unique_ptr<GlContext>, Error> loaded =
        detail::loadContext(sdlProcAddress, request.width, request.height);
    if (!loaded) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return unexpected(std::move(loaded.error()));
    }
    if (request.fullScreen) {
        // 32 bits per pixel, the refresh rate the display prefers.
        SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, request.width, request.height, 0, nullptr};
        SDL_SetWindowDisplayMode(window, &mode);
        SDL_ShowCursor(SDL_DISABLE);
    }
    SDL_ShowWindow(window);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    GLint samples = 0;
    (*loaded)->gl.GetIntegerv(GL_SAMPLES, &samples);
    return OpenedWindow(
        std::make_unique<SdlWindow>(drawableWidth, drawableHeight, samples, std::move(*loaded), window, context));
}

void detail::requestSdlFormat(int32_t samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

}  // namespace tarnwick
