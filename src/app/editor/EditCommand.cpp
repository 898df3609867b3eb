#include "app/editor/EditCommand.h"

#include "app/editor/Editor.h"
#include "app/editor/EditorSession.h"
#include "core/Project.h"
#include "platform/audio/Music.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/window/EditorWindow.h"
#include "project/ClipSchedule.h"
#include "render/RenderContext.h"

#include <chrono>
#include <ostream>
#include <thread>

namespace tarnwick {

namespace {

// The preview's size: the show drawn as export draws it by default.
constexpr int32_t PREVIEW_WIDTH = 1280;
constexpr int32_t PREVIEW_HEIGHT = 720;
constexpr int32_t WINDOW_WIDTH = 1600;
constexpr int32_t WINDOW_HEIGHT = 1000;

Settings previewSettings() {
    Settings settings;
    settings.width = PREVIEW_WIDTH;
    settings.height = PREVIEW_HEIGHT;
    settings.aspectRatio = float(PREVIEW_WIDTH) / float(PREVIEW_HEIGHT);
    settings.fullScreen = false;
    // The preview draws while the author works; samples cost a software
    // rasteriser the most.
    settings.sampling = 0;
    return settings;
}

}  // namespace

int editCommand(const EditOptions& options, std::ostream& err) {
    // A source that does not compile is said before any window opens, as
    // compile says it.
    auto model = EditModel::open(options.show);
    if (!model) {
        err << "tarnwick: " << describe(model.error()) << "\n";
        return 1;
    }
    auto opened = openEditorWindow(WINDOW_WIDTH, WINDOW_HEIGHT);
    if (!opened) {
        err << "tarnwick: cannot open the editor's window: " << opened.error().message << "\n";
        return 1;
    }
    EditorWindow& window = **opened;
    RenderContext renderContext(window.context(), {PREVIEW_WIDTH, PREVIEW_HEIGHT});
    auto session = EditorSession::open(std::move(*model), previewSettings());
    if (!session) {
        err << "tarnwick: " << describe(session.error()) << "\n";
        return 1;
    }
    std::unique_ptr<MusicClock> clock;
    Waveform waveform;
    if (!options.noMusic) {
        auto music = openMusic(options.music);
        if (music) {
            if (!music->warning.empty()) err << "tarnwick: " << music->warning << "\n";
            clock = std::move(music->clock);
            if (auto decoded = decodeOggVorbisFile(options.music)) {
                waveform = Waveform(decoded->samples, decoded->channels, decoded->sampleRate);
            }
        } else {
            err << "tarnwick: " << describe(music.error()) << "; editing without music\n";
        }
    }
    if (!clock) clock = makeSilentMusicClock(silentShowLength((*session)->project().tracks));
    {
        Editor editor(window, *clock, **session, std::move(waveform));
        editor.start();
        while (editor.frame()) {
            // A paused editor redraws often enough to follow the pointer.
            if (clock->paused()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    clock->stop();
    return 0;
}

}  // namespace tarnwick
