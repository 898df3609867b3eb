// The editor's window on SDL2 with Dear ImGui's SDL2 and OpenGL 2 back ends.
#include "platform/window/EditorWindow.h"

#include "base/StderrCapture.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <optional>
#include <string>

namespace tarnwick {

namespace {

// The keys play answers to, as the editor passes them on to the same
// controls; key codes follow the keyboard layout.
std::optional<Key> editorPlayerKey(SDL_Keycode code) {
    switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_LEFTBRACKET: return Key::LeftBracket;
    case SDLK_RIGHTBRACKET: return Key::RightBracket;
    case SDLK_BACKSLASH: return Key::Backslash;
    case SDLK_f: return Key::F;
    default: return std::nullopt;
    }
}

// Only presses with Ctrl held count, and repeats are dropped, so holding Ctrl+Z undoes once.
// Ctrl+Shift+Z and Ctrl+Y both redo.
std::optional<EditorCommand> editorCommand(const SDL_KeyboardEvent& key) {
    if ((key.keysym.mod & KMOD_CTRL) == 0 || key.repeat) return std::nullopt;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    switch (key.keysym.sym) {
    case SDLK_s: return EditorCommand::Save;
    case SDLK_z: return shift ? EditorCommand::Redo : EditorCommand::Undo;
    case SDLK_y: return EditorCommand::Redo;
    default: return std::nullopt;
    }
}

// Owns the SDL window, its GL context and an ImGui context. The sampling passed on is 0, since
// openEditorWindow asks for a format without multisampling.
class SdlEditorWindow final : public EditorWindow {
public:
    SdlEditorWindow(int32_t width, int32_t height, std::unique_ptr<GlContext> glContext, SDL_Window* window,
                    SDL_GLContext context)
        : EditorWindow(width, height, 0, std::move(glContext)), window_(window), context_(context) {
        // ImGui keeps one current context for the process, so each method below selects ui_ again
        // before using ImGui.
        ui_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Null names mean ImGui saves no layout file and writes no log.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForOpenGL(window_, context_);
        ImGui_ImplOpenGL2_Init();
    }

    // The order matters: the ImGui back ends shut down and the read-back objects are deleted while
    // the GL context still exists and is current, then the context is deleted and only then the
    // window.
    ~SdlEditorWindow() override {
        ImGui::SetCurrentContext(ui_);
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(ui_);
        releaseReadBack();
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
    }

    WindowEvents pumpMessages() override {
        ImGui::SetCurrentContext(ui_);
        WindowEvents events = WindowEvents::None;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // ImGui sees every event before this window's own handling, which includes the keys
            // that become commands or player presses.
            ImGui_ImplSDL2_ProcessEvent(&event);
            noteMouse(event);
            if (event.type == SDL_QUIT) events = WindowEvents::QuitRequested;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
                events = WindowEvents::QuitRequested;
            }
            if (event.type != SDL_KEYDOWN) continue;
            if (std::optional<EditorCommand> command = editorCommand(event.key)) {
                noteCommand(*command);
            } else if (ImGui::GetIO().WantTextInput || (event.key.keysym.mod & KMOD_CTRL) != 0) {
                continue;
            } else if (std::optional<Key> key = editorPlayerKey(event.key.keysym.sym)) {
                // Shift and repeat are passed along with the key.
                notePress({*key, (event.key.keysym.mod & KMOD_SHIFT) != 0, event.key.repeat != 0});
            }
        }
        return events;
    }

    void beginUi() override {
        ImGui::SetCurrentContext(ui_);
        // The renderer back end, then the SDL back end, then ImGui itself start the frame.
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // The pointer as this window's own events placed it: the back end
        // asks the display for the global pointer, which it answers only for
        // a window that has the keyboard focus.
        ImGuiIO& io = ImGui::GetIO();
        if (pointerSeen_) io.MousePos = ImVec2(pointerX_, pointerY_);
        for (int button = 0; button < 3; ++button) {
            // A button pressed and released between two frames has held false and pressed true, so
            // it reads as down for exactly one frame and up on the next.
            io.MouseDown[button] = held_[button] || pressed_[button];
            pressed_[button] = false;
        }
        ImGui::NewFrame();
    }

    void endUi() override {
        ImGui::Render();
        // The viewport is reset to the whole drawable, so the UI is not confined to whatever
        // viewport the show's drawing left set.
        context().gl.Viewport(0, 0, width(), height());
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    }

    void present() override { SDL_GL_SwapWindow(window_); }

private:
    void noteMouse(const SDL_Event& event) {
        if (event.type == SDL_MOUSEMOTION) {
            pointerX_ = float(event.motion.x);
            pointerY_ = float(event.motion.y);
            pointerSeen_ = true;
        }
        if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return;
        // Left, right and middle go to ImGui's MouseDown indices 0, 1 and 2; other buttons are
        // ignored.
        const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                           : event.button.button == SDL_BUTTON_RIGHT ? 1
                           : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
        if (button < 0) return;
        pointerX_ = float(event.button.x);
        pointerY_ = float(event.button.y);
        pointerSeen_ = true;
        // held follows the latest event for the button, while pressed stays set until beginUi
        // consumes it.
        held_[button] = event.type == SDL_MOUSEBUTTONDOWN;
        // A press and release within one frame still counts as a click.
        if (held_[button]) pressed_[button] = true;
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    ImGuiContext* ui_ = nullptr;
    float pointerX_ = 0;
    float pointerY_ = 0;
    bool pointerSeen_ = false;
    bool held_[3] = {};
    bool pressed_[3] = {};
};

// This looks up entry points in the GL library loaded by SDL_GL_LoadLibrary.
GlProc editorProcAddress(const char* name) { return reinterpret_cast<GlProc>(SDL_GL_GetProcAddress(name)); }

}  // namespace

Expected<std::unique_ptr<EditorWindow>, Error> openEditorWindow(int32_t width, int32_t height) {
    StderrCapture quiet;
    if (width <= 0 || height <= 0) {
        return unexpectedError(ErrorKind::BadWindowSize, "the window needs a positive size, not " +
                                                             std::to_string(width) + " x " + std::to_string(height));
    }
    // SDL counts its subsystem starts and its library loads, so this window
    // shares both with any other the process opens.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return unexpectedError(ErrorKind::NoDisplay, std::string("no display to open the editor on: ") + SDL_GetError());
    }
    // A null path loads SDL's default OpenGL library.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        return unexpectedError(ErrorKind::NoContext, std::string("no OpenGL library: ") + SDL_GetError());
    }
    // The editor asks for no multisampling, which matches the 0 passed to EditorWindow.
    detail::requestSdlFormat(0);
    SDL_Window* window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::string message = std::string("cannot create the editor's OpenGL window: ") + SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        return unexpectedError(ErrorKind::NoContext, std::move(message));
    }
    // SDL_GL_CreateContext made the new context current, which loadContext needs.
    auto loaded = detail::loadContext(editorProcAddress, width, height);
    if (!loaded) {
        // The context is deleted before its window, the same order as in the destructor.
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return unexpected(std::move(loaded.error()));
    }
    SDL_ShowWindow(window);
    int drawableWidth = 0;
    int drawableHeight = 0;
    // The drawable can be larger than the requested window size on a high-density display, so
    // frame buffer 0 is sized from it.
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    return std::unique_ptr<EditorWindow>(
        std::make_unique<SdlEditorWindow>(drawableWidth, drawableHeight, std::move(*loaded), window, context));
}

}  // namespace tarnwick
