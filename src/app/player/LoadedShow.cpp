/*
 * Builds a Project from a show stream in three ways: with loading frames on a window, quietly in
 * one go, or split by ReadShow into a context-free read and a later finish. Each sets the
 * project's resolution from the settings before a ProjectReader runs. ReadShow keeps the bytes,
 * the project and the reader together between its two halves.
 */
#include "app/player/LoadedShow.h"

#include "app/player/GlLoadingScreen.h"
#include "platform/window/AppWindow.h"
#include "project/ProjectReader.h"

namespace tarnwick {

Expected<std::unique_ptr<Project>, Error> loadShow(std::span<const uint8_t> stream, Settings& settings,
                                                   AppWindow& window) {
    auto project = std::make_unique<Project>();
    project->setResolution(settings.width, settings.height);
    // Any vertex texture unit at all counts as support.
    settings.vertexTextureSupport = window.context().limits.maxVertexTextureImageUnits > 0;

    GlLoadingScreen screen(window);
    ProjectReader reader(stream, settings, *project, &screen);
    Expected<void, Error> loaded = reader.run();
    // Checked before the load's own result, so a quit is reported as QuitRequested whatever run()
    // returned.
    if (screen.quitRequested()) return unexpectedError(ErrorKind::QuitRequested, "the user quit while the show loaded");
    if (!loaded) return unexpected(loaded.error());
    // Clears the last loading frame so the window does not go on showing it.
    window.context().gl.Clear(GL_COLOR_BUFFER_BIT);
    window.present();
    return project;
}

Expected<std::unique_ptr<Project>, Error> loadShowQuietly(std::span<const uint8_t> stream, const Settings& settings) {
    auto project = std::make_unique<Project>();
    project->setResolution(settings.width, settings.height);
    ProjectReader reader(stream, settings, *project);
    if (Expected<void, Error> loaded = reader.run(); !loaded) return unexpected(loaded.error());
    return project;
}

// The bytes are held by the object so the reader, made later in read() from stream_, reads from
// storage that lives as long as the ReadShow.
ReadShow::ReadShow(std::vector<uint8_t> stream) : stream_(std::move(stream)), project_(std::make_unique<Project>()) {}

ReadShow::~ReadShow() = default;

Expected<std::unique_ptr<ReadShow>, Error> ReadShow::read(std::vector<uint8_t> stream, const Settings& settings) {
    std::unique_ptr<ReadShow> show(new ReadShow(std::move(stream)));
    show->project_->setResolution(settings.width, settings.height);
    show->reader_ = std::make_unique<ProjectReader>(show->stream_, settings, *show->project_);
    if (Expected<void, Error> readOk = show->reader_->read(); !readOk) return unexpected(readOk.error());
    if (Expected<void, Error> images = show->reader_->computeImages(); !images) return unexpected(images.error());
    return show;
}

Expected<std::unique_ptr<Project>, Error> ReadShow::finish() {
    if (Expected<void, Error> precalculated = reader_->precalculate(); !precalculated) {
        return unexpected(precalculated.error());
    }
    // The reader is dropped before the project is handed out; project_ is empty after the move,
    // which is why finish works once only.
    reader_.reset();
    return std::move(project_);
}

}  // namespace tarnwick
