#include "app/LoadedShow.h"

#include "app/GlLoadingScreen.h"
#include "platform/window/AppWindow.h"
#include "project/ProjectReader.h"

namespace tarnwick {

Expected<std::unique_ptr<Project>, LoadFailure> loadShow(std::span<const uint8_t> stream, Settings& settings,
                                                         AppWindow& window) {
    auto project = std::make_unique<Project>();
    project->setResolution(settings.width, settings.height);
    settings.vertexTextureSupport = window.context().limits.maxVertexTextureImageUnits > 0;

    GlLoadingScreen screen(window);
    ProjectReader reader(stream, settings, *project, &screen);
    bool loaded = reader.run();
    if (screen.quitRequested()) return unexpected(LoadFailure{true, {}});
    if (!loaded) return unexpected(LoadFailure{false, reader.error()});
    window.context().gl.Clear(GL_COLOR_BUFFER_BIT);
    window.present();
    return project;
}

Expected<std::unique_ptr<Project>, StreamError> loadShowQuietly(std::span<const uint8_t> stream,
                                                                const Settings& settings) {
    auto project = std::make_unique<Project>();
    project->setResolution(settings.width, settings.height);
    ProjectReader reader(stream, settings, *project);
    if (!reader.run()) return unexpected(reader.error());
    return project;
}

}  // namespace tarnwick
