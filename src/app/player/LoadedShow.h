// Loading a show stream into a project behind the loading screen, on a
// window's context.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"
#include "core/Project.h"
#include "core/StreamReader.h"
#include "project/Settings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarnwick {

class AppWindow;
class ProjectReader;

// The samples a show's window asks for: those chosen for its render
// targets. A software rasteriser pays for every sample of every layer laid
// onto the window, so choosing none has to make the whole show cheaper.
inline int32_t windowSampling(const Settings& settings) { return settings.sampling; }

// With the window's context and a render context for it current: notes
// whether vertex shaders can read textures, reads and precalculates the
// stream while drawing loading frames, and leaves a cleared, presented
// frame. The project must go before the render context its targets drew
// with. QuitRequested when the user asked to quit (Escape, or closing the
// window) while it loaded; otherwise the stream's error, unplaced.
Expected<std::unique_ptr<Project>, Error> loadShow(std::span<const uint8_t> stream, Settings& settings,
                                                   AppWindow& window);

// The same load without loading frames and without touching the screen, for
// a show swapped in while another plays; settings as the first load left
// them.
Expected<std::unique_ptr<Project>, Error> loadShowQuietly(std::span<const uint8_t> stream, const Settings& settings);

// The quiet load in two halves, so that a show swapped in while another
// plays costs the frame thread as little as possible: read() decodes the
// stream and computes its images on any thread, with no GL context; finish()
// precalculates the rest on the thread that has the window's context and
// its render context current, and hands the project over.
class ReadShow {
public:
    static Expected<std::unique_ptr<ReadShow>, Error> read(std::vector<uint8_t> stream, const Settings& settings);
    ~ReadShow();

    // Once only.
    Expected<std::unique_ptr<Project>, Error> finish();

    const Project& project() const { return *project_; }

private:
    explicit ReadShow(std::vector<uint8_t> stream);

    // The reader reads from these bytes until finish().
    std::vector<uint8_t> stream_;
    std::unique_ptr<Project> project_;
    std::unique_ptr<ProjectReader> reader_;
};

}  // namespace tarnwick
