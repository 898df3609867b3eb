// EditorWindow: the show editor's window, an on-screen AppWindow with Dear
// ImGui's SDL2 and OpenGL 2 back ends attached. Every event reaches the
// toolkit first; the player's keys and the editor's commands reach the caller
// unless the toolkit is taking typed text.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"
#include "platform/window/AppWindow.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tarnwick {

enum class EditorCommand {
    // Ctrl+S.
    Save,
    // Ctrl+Z.
    Undo,
    // Ctrl+Shift+Z or Ctrl+Y.
    Redo,
};

class EditorWindow : public AppWindow {
public:
    // The commands pressed since the last call, in order.
    std::vector<EditorCommand> takeCommands() { return std::exchange(commands_, {}); }

    // Starts the toolkit's frame: between beginUi and endUi the caller builds
    // its panels with ImGui's own calls.
    virtual void beginUi() = 0;
    // Draws the panels over frame buffer 0, the whole window, leaving the GL
    // state as it was.
    virtual void endUi() = 0;

protected:
    using AppWindow::AppWindow;
    void noteCommand(EditorCommand command) { commands_.push_back(command); }

private:
    std::vector<EditorCommand> commands_;
};

// A window of width x height titled like the show's, single-sampled (the
// show draws into its render targets at the quality its settings ask for).
// Escape does not quit here, since the panels use it; closing the window does.
Expected<std::unique_ptr<EditorWindow>, Error> openEditorWindow(int32_t width, int32_t height);

}  // namespace tarnwick
