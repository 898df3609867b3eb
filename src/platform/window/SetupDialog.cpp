// The setup dialog on SDL2 with Dear ImGui, drawn with fixed-function OpenGL.
#include "platform/window/SetupDialog.h"

#include "platform/window/AppWindow.h"
#include "base/StderrCapture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <optional>
#include <string_view>

namespace tarnwick {

namespace {

// The layout is drawn up in dialog units; two pixels each keep every text of
// the built-in font inside its control.
constexpr float PIXELS_PER_UNIT = 2.0f;
constexpr int32_t DIALOG_WIDTH = 262;
constexpr int32_t DIALOG_HEIGHT = 91;

struct Rect {
    float x, y, width, height;
};

struct ListLayout {
    const char* caption;
    Rect captionArea;
    Rect listArea;
};

// Indexed by SetupList.
constexpr ListLayout LIST_LAYOUTS[SETUP_LIST_COUNT] = {
    {"Resolution", {20, 17, 34, 8}, {11, 25, 53, 44}},
    {"AspectRatio", {69, 17, 40, 8}, {72, 25, 33, 44}},
    {"Quality", {120, 17, 23, 8}, {113, 25, 38, 44}},
    {"Sampling", {154, 17, 30, 8}, {160, 25, 19, 44}},
};
constexpr Rect START_BUTTON = {190, 52, 60, 14};
constexpr Rect EXIT_BUTTON = {190, 69, 60, 14};
constexpr Rect FULL_SCREEN_BOX = {11, 75, 45, 8};
constexpr Rect MS_LINEAR_BOX = {69, 74, 49, 9};

ImVec2 pixels(float x, float y) { return {x * PIXELS_PER_UNIT, y * PIXELS_PER_UNIT}; }
void placeAt(const Rect& rect) { ImGui::SetCursorPos(pixels(rect.x, rect.y)); }

// Everything SDL and ImGui hold for the dialog, released in reverse order
// whichever way the dialog ends.
struct DialogSession {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool imguiStarted = false;

    ~DialogSession() {
        if (imguiStarted) {
            ImGui_ImplOpenGL2_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// SDL falls back to drivers that show nothing when there is no display. A
// dialog there could never be answered, even when such a driver was asked
// for by name.
bool showsNothing() {
    std::string_view driver = SDL_GetCurrentVideoDriver();
    return driver == "offscreen" || driver == "dummy";
}

// Every mode of the display, in the order SDL reports them.
std::vector<DisplayMode> displayModes(int display) {
    std::vector<DisplayMode> modes;
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) break;
        modes.push_back({mode.w, mode.h, int32_t(SDL_BYTESPERPIXEL(mode.format)) * 8});
    }
    return modes;
}

// The keyboard's focus: a frame around the control.
void drawFocus(const Rect& rect) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 low = pixels(rect.x - 1, rect.y - 1);
    const ImVec2 high = pixels(rect.x + rect.width + 1, rect.y + rect.height + 1);
    ImGui::GetWindowDrawList()->AddRect({origin.x + low.x, origin.y + low.y}, {origin.x + high.x, origin.y + high.y},
                                        ImGui::GetColorU32(ImGuiCol_NavHighlight), 0.0f, 0, 2.0f);
}

void drawList(SetupDialogController& controller, SetupList list, const SetupListView& view, bool revealSelection) {
    const ListLayout& layout = LIST_LAYOUTS[size_t(list)];
    placeAt(layout.captionArea);
    ImGui::TextUnformatted(layout.caption);
    placeAt(layout.listArea);
    ImGui::PushID(layout.caption);
    if (ImGui::BeginListBox("##list", pixels(layout.listArea.width, layout.listArea.height))) {
        for (size_t i = 0; i < view.texts.size(); ++i) {
            int32_t position = int32_t(i);
            bool selected = position == view.selection;
            ImGui::PushID(position);
            if (ImGui::Selectable(view.texts[i].c_str(), selected)) controller.select(list, position);
            // A rebuilt list, or one whose selection moved, scrolls to the
            // selection, as a list box does.
            if (selected && revealSelection) ImGui::SetScrollHereY();
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    ImGui::PopID();
}

bool checkBox(const Rect& rect, const char* text, bool ticked) {
    placeAt(rect);
    return ImGui::Checkbox(text, &ticked);
}

bool button(const Rect& rect, const char* text) {
    placeAt(rect);
    return ImGui::Button(text, pixels(rect.width, rect.height));
}

// One frame of the dialog; each click goes straight to the controller.
void drawDialog(SetupDialogController& controller, const SetupDialogView& view,
                const std::array<bool, SETUP_LIST_COUNT>& revealSelection) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("setup", nullptr, flags);
    for (int32_t i = 0; i < SETUP_LIST_COUNT; ++i) {
        drawList(controller, SetupList(i), view.lists[size_t(i)], revealSelection[size_t(i)]);
    }
    const int32_t focus = int32_t(view.focus);
    if (focus < SETUP_LIST_COUNT) drawFocus(LIST_LAYOUTS[size_t(focus)].listArea);
    if (view.focus == SetupControl::FullScreen) drawFocus(FULL_SCREEN_BOX);
    if (view.focus == SetupControl::MsLinear) drawFocus(MS_LINEAR_BOX);
    if (checkBox(FULL_SCREEN_BOX, "FullScreen", view.fullScreen)) controller.command(SetupCommand::ToggleFullScreen);
    if (checkBox(MS_LINEAR_BOX, "MSLinear", view.msLinear)) controller.command(SetupCommand::ToggleMsLinear);
    if (button(START_BUTTON, "start")) controller.command(SetupCommand::Start);
    if (button(EXIT_BUTTON, "exit")) controller.command(SetupCommand::Exit);
    ImGui::End();
}

std::optional<SetupKey> setupKey(const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_UP: return SetupKey::Up;
    case SDLK_DOWN: return SetupKey::Down;
    case SDLK_LEFT: return SetupKey::Left;
    case SDLK_RIGHT: return SetupKey::Right;
    case SDLK_TAB: return (key.mod & KMOD_SHIFT) ? SetupKey::BackTab : SetupKey::Tab;
    case SDLK_SPACE: return SetupKey::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return SetupKey::Return;
    case SDLK_ESCAPE: return SetupKey::Escape;
    default: return std::nullopt;
    }
}

void handleEvents(SetupDialogController& controller) {
    SDL_Event event;
    // Closing the window is followed by a quit event; once the dialog has
    // ended, later events must not change how it ended.
    while (controller.running() && SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_KEYDOWN) {
            if (std::optional<SetupKey> key = setupKey(event.key.keysym)) controller.press(*key);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            controller.command(SetupCommand::Close);
        } else if (event.type == SDL_QUIT) {
            // Without a close before it, the quit comes from an interrupt
            // (Ctrl+C) or the session ending, not from the dialog.
            controller.command(SetupCommand::Exit);
        }
    }
}

}  // namespace

Expected<SetupDialogChoice, Error> runSetupDialog(SetupDialogController& controller) {
    DialogSession session;
    // As for the show's window: the display libraries' own warnings stay out.
    StderrCapture quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return unexpectedError(ErrorKind::NoDisplay,
                               std::string("no display to show the setup dialog on: ") + SDL_GetError());
    }
    session.videoStarted = true;
    quiet.finish();
    if (showsNothing()) {
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        std::string reason = asked ? std::string("the video driver \"") + asked + "\" shows nothing"
                                   : "neither an X11 nor a Wayland display is reachable (DISPLAY and WAYLAND_DISPLAY)";
        return unexpectedError(ErrorKind::NoDisplay, "no display to show the setup dialog on: " + reason);
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    session.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      int(DIALOG_WIDTH * PIXELS_PER_UNIT), int(DIALOG_HEIGHT * PIXELS_PER_UNIT),
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (session.window) session.context = SDL_GL_CreateContext(session.window);
    if (!session.context) {
        return unexpectedError(ErrorKind::NoContext,
                               std::string("cannot create the setup dialog's OpenGL window: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(session.window, session.context);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // The program writes no files: no saved layout, no log.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().LogFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(session.window, session.context);
    ImGui_ImplOpenGL2_Init();
    session.imguiStarted = true;

    SDL_ShowWindow(session.window);
    SDL_RaiseWindow(session.window);
    int display = SDL_GetWindowDisplayIndex(session.window);
    controller.open(displayModes(display < 0 ? 0 : display));

    std::array<SetupListView, SETUP_LIST_COUNT> shown;
    while (controller.running()) {
        handleEvents(controller);
        if (!controller.running()) break;

        SetupDialogView view = controller.view();
        std::array<bool, SETUP_LIST_COUNT> revealSelection{};
        for (size_t i = 0; i < shown.size(); ++i) {
            revealSelection[i] =
                view.lists[i].texts != shown[i].texts || view.lists[i].selection != shown[i].selection;
            shown[i] = view.lists[i];
        }

        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        drawDialog(controller, view, revealSelection);
        ImGui::Render();
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(session.window, &drawableWidth, &drawableHeight);
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(session.window);
        // Where the driver does not wait for the display, the loop still
        // leaves the processor to others.
        SDL_Delay(1);
    }
    // Whatever is still queued (such as the quit that follows a close) was
    // meant for the dialog, not for the show's window.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return controller.cancelled() ? SetupDialogChoice::Exit : SetupDialogChoice::Start;
}

}  // namespace tarnwick
