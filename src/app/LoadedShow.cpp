#include "app/LoadedShow.h"

#include "core/Project.h"
#include "platform/window/AppWindow.h"
#include "platform/gl/GlFunctions.h"
#include "project/GlLoadingScreen.h"
#include "project/ProjectReader.h"
#include "render/RenderTexture.h"

namespace tarnwick {

LoadedShow::LoadedShow(std::vector<std::unique_ptr<Operator>> operators, size_t firstTrack)
    : operators_(std::move(operators)), firstTrack_(firstTrack) {}

LoadedShow::~LoadedShow() {
    auto& tracks = Project::instance().tracks;
    if (tracks.size() > firstTrack_) tracks.resize(firstTrack_);
    operators_.clear();
    // The pooled textures belong to this show's context, which goes next; a
    // later show on another context must not be handed their names.
    forgetRenderState();
}

ShowLoad loadShow(std::span<const uint8_t> stream, const std::string& streamName, Settings& settings,
                  AppWindow& window) {
    Project& project = Project::instance();
    project.setResolution(settings.width, settings.height);
    GLint vertexTextureUnits = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexTextureUnits);
    settings.vertexTextureSupport = vertexTextureUnits > 0;

    size_t firstTrack = project.tracks.size();
    GlLoadingScreen screen(window);
    ProjectReader reader(stream, settings, &screen);
    bool loaded = reader.run();
    ShowLoad result;
    if (!loaded) {
        project.tracks.resize(firstTrack);
        result.error = streamName + ": byte " + std::to_string(reader.error().offset) + ": " + reader.error().reason;
        // The operators go before the reader, which only points at them.
        reader.takeOperators().clear();
        return result;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    window.present();
    result.show = std::make_unique<LoadedShow>(reader.takeOperators(), firstTrack);
    return result;
}

}  // namespace tarnwick
