// LoadingScreen: what the project reader calls to show its progress between
// loading steps.
#pragma once

namespace tarnwick {

class ProjectReader;

class LoadingScreen {
public:
    virtual ~LoadingScreen() = default;
    // Draws and presents one frame for the reader's current progress.
    virtual void drawLoadingFrame(const ProjectReader& reader) = 0;
    // The user asked to quit while the show loaded: the reader stops before
    // precalculating the next root.
    virtual bool quitRequested() const { return false; }
};

}  // namespace tarnwick
