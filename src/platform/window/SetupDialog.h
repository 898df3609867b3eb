// SetupDialog: the small window in which the user picks the show's settings
// before it starts. It only shows what a controller gives it and reports clicks.
#pragma once

#include "base/Expected.h"
#include "base/Error.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// One mode the display can be switched to. Bits per pixel count storage, so
// the usual 8-bit RGB with a padding byte is 32.
struct DisplayMode {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
};

// The dialog's lists, in the order they stand from left to right.
enum class SetupList { Resolution, AspectRatio, Quality, Sampling };
inline constexpr int32_t SETUP_LIST_COUNT = 4;

enum class SetupCommand {
    Start,
    Exit,
    ToggleFullScreen,
    ToggleMsLinear,
    // The window was closed some other way than through "start" or "exit".
    Close,
};

// What can have the keyboard's focus, in the order Tab moves through them:
// the four lists, then the two check boxes.
enum class SetupControl { Resolution, AspectRatio, Quality, Sampling, FullScreen, MsLinear };
inline constexpr int32_t SETUP_CONTROL_COUNT = 6;

// The keys the dialog answers.
enum class SetupKey {
    Up,
    Down,
    Left,
    Right,
    Tab,
    // Tab with Shift.
    BackTab,
    Space,
    Return,
    Escape,
};

struct SetupListView {
    std::vector<std::string> texts;
    // A position outside the list (such as -1) highlights nothing.
    int32_t selection = -1;
};

struct SetupDialogView {
    // Indexed by SetupList.
    std::array<SetupListView, SETUP_LIST_COUNT> lists;
    bool fullScreen = false;
    bool msLinear = false;
    SetupControl focus = SetupControl::Resolution;
};

// The dialog's logic. The window asks for the view before every frame, so
// whatever an action changes shows at once.
class SetupDialogController {
public:
    virtual ~SetupDialogController() = default;

    // Called once the window is up, with the modes of the display it is on.
    virtual void open(const std::vector<DisplayMode>& displayModes) = 0;
    virtual SetupDialogView view() const = 0;
    virtual void select(SetupList list, int32_t position) = 0;
    virtual void command(SetupCommand command) = 0;
    virtual void press(SetupKey key) = 0;
    // The window stays while this is true.
    virtual bool running() const = 0;
    virtual bool cancelled() const = 0;
};

enum class SetupDialogChoice {
    Start,
    Exit,
};

// Shows the dialog titled "Velmora::7::Tarnwick", centred on the display, and
// returns when the controller stops running: Exit when it ended cancelled,
// otherwise Start. Interrupting the program (Ctrl+C) counts as "exit". Fails
// with NoDisplay when there is no display server to show it on, NoContext
// when its window or OpenGL context cannot be created.
Expected<SetupDialogChoice, Error> runSetupDialog(SetupDialogController& controller);

}  // namespace tarnwick
