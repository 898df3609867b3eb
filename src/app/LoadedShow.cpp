#include "app/LoadedShow.h"

#include "core/Project.h"
#include "platform/AppWindow.h"
#include "platform/GlFunctions.h"
#include "project/GlLoadingScreen.h"
#include "project/ProjectReader.h"
#include "render/RenderTexture.h"

namespace tarnwick {

LoadedShow::RenderStateRelease::~RenderStateRelease() {
    // The pooled textures belong to this show's context, which goes next; a
    // later show on another context must not be handed their names.
    forgetRenderState();
}

Expected<std::unique_ptr<LoadedShow>, StreamError> loadShow(std::span<const uint8_t> stream, Settings& settings,
                                                            AppWindow& window) {
    auto show = std::make_unique<LoadedShow>();
    Project& project = show->project;
    project.setResolution(settings.width, settings.height);
    CurrentTarget::instance().setScreenSize({settings.width, settings.height});
    GLint vertexTextureUnits = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexTextureUnits);
    settings.vertexTextureSupport = vertexTextureUnits > 0;

    GlLoadingScreen screen(window);
    ProjectReader reader(stream, settings, project, &screen);
    if (!reader.run()) return unexpected(reader.error());
    glClear(GL_COLOR_BUFFER_BIT);
    window.present();
    return show;
}

}  // namespace tarnwick
