#include "app/LoadedShow.h"

#include "app/GlLoadingScreen.h"
#include "core/Project.h"
#include "platform/window/AppWindow.h"
#include "project/ProjectReader.h"

namespace tarnwick {

LoadedShow::LoadedShow(std::vector<std::unique_ptr<Operator>> operators, size_t firstTrack)
    : operators_(std::move(operators)), firstTrack_(firstTrack) {}

LoadedShow::~LoadedShow() {
    auto& tracks = Project::instance().tracks;
    if (tracks.size() > firstTrack_) tracks.resize(firstTrack_);
    operators_.clear();
}

ShowLoad loadShow(std::span<const uint8_t> stream, const std::string& streamName, Settings& settings,
                  AppWindow& window) {
    Project& project = Project::instance();
    settings.vertexTextureSupport = window.context().limits.maxVertexTextureImageUnits > 0;

    size_t firstTrack = project.tracks.size();
    GlLoadingScreen screen(window);
    ProjectReader reader(stream, settings, &screen);
    bool loaded = reader.run();
    ShowLoad result;
    if (!loaded || screen.quitRequested()) {
        project.tracks.resize(firstTrack);
        if (loaded) {
            result.quitRequested = true;
        } else {
            result.error =
                streamName + ": byte " + std::to_string(reader.error().offset) + ": " + reader.error().reason;
        }
        // The operators go before the reader, which only points at them.
        reader.takeOperators().clear();
        return result;
    }
    window.context().gl.Clear(GL_COLOR_BUFFER_BIT);
    window.present();
    result.show = std::make_unique<LoadedShow>(reader.takeOperators(), firstTrack);
    return result;
}

}  // namespace tarnwick
