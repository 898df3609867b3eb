#include "app/ShowCommands.h"

#include "app/ClipSchedule.h"
#include "app/EmbeddedShow.h"
#include "app/LoadedShow.h"
#include "app/OffscreenShow.h"
#include "app/Playback.h"
#include "app/Player.h"
#include "app/RenderFrames.h"
#include "app/SetupDialogState.h"
#include "app/ShowWatcher.h"
#include "authoring/ShowFile.h"
#include "platform/audio/Music.h"
#include "platform/cpu/CpuCheck.h"
#include "platform/window/AppWindow.h"
#include "platform/window/SetupDialog.h"
#include "render/RenderContext.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace tarnwick {

namespace {

constexpr const char* RENDER_HINT =
    "without a display, frames can be drawn to files: tarnwick render --out frame.png --time SECONDS";

struct ShowBytes {
    // Empty for the embedded show.
    ShowFile file;
    bool embedded = false;
    std::string name;

    std::span<const uint8_t> bytes() const {
        return embedded ? embeddedShow() : std::span<const uint8_t>(file.stream);
    }
    // For a stream the player's reader rejected.
    std::string describeLoadError(const StreamError& error) const {
        return embedded ? name + ": " + describe(error) : describeStreamError(name, file.format, error);
    }
};

// A stream as it is, a source compiled in memory; the error names the file.
Expected<ShowBytes, std::string> readShow(const std::optional<std::filesystem::path>& project) {
    if (!project) return ShowBytes{{}, true, "the embedded show"};
    auto file = readShowFile(*project);
    if (!file) return unexpected(std::move(file.error().message));
    return ShowBytes{std::move(*file), false, project->string()};
}

// Runs the setup dialog over settings. Returns an exit code when the program
// should end here.
std::optional<int> chooseSettings(Settings& settings, std::ostream& err) {
    SetupDialogState dialog;
    Expected<SetupDialogChoice, WindowFailure> outcome = runSetupDialog(dialog);
    if (!outcome && outcome.error().kind == WindowError::NoDisplay) {
        err << "tarnwick: " << outcome.error().message << "\n" << RENDER_HINT << "\n";
        return 1;
    }
    if (!outcome) {
        err << "tarnwick: the setup dialog could not be shown: " << outcome.error().message << "\n";
        return 1;
    }
    if (*outcome == SetupDialogChoice::Exit) return 0;
    dialog.copyChoices(settings);
    return std::nullopt;
}

// The track as the options ask for it: nothing (for the silent clock, which
// takes the show's length) with --no-music or, with --allow-silence, when the
// track is missing. False after the reason went to err.
Expected<std::unique_ptr<MusicClock>, bool> openTrack(const PlayOptions& options, std::ostream& err) {
    if (options.noMusic) return std::unique_ptr<MusicClock>();
    Expected<OpenedMusic, MusicFailure> music = openMusic(options.music);
    if (!music && options.allowSilence && music.error().kind == MusicError::Missing) {
        err << "tarnwick: " << music.error().message << "; playing without music\n";
        return std::unique_ptr<MusicClock>();
    }
    if (!music) {
        err << "tarnwick: " << music.error().message << "\n";
        if (music.error().kind == MusicError::Missing) {
            err << "(--music FILE names the track; --no-music or --allow-silence play without one)\n";
        }
        return unexpected(false);
    }
    if (!music->warning.empty()) err << "tarnwick: " << music->warning << "\n";
    return std::move(music->clock);
}

}  // namespace

int playCommand(const PlayOptions& options, std::ostream& err) {
    if (!cpuHasSse2()) {
        reportCpuNotCapable();
        return 1;
    }
    Settings settings = options.settings;
    if (options.showDialog) {
        if (std::optional<int> exitCode = chooseSettings(settings, err)) return *exitCode;
    }
    auto show = readShow(options.project);
    if (!show) {
        err << "tarnwick: " << show.error() << "\n";
        return 1;
    }
    OpenedWindow opened = openWindow({settings.width, settings.height, settings.fullScreen, windowSampling(settings)});
    if (!opened) {
        err << "tarnwick: cannot open the show's window: " << opened.error().message << "\n";
        if (opened.error().kind == WindowError::NoDisplay) err << RENDER_HINT << "\n";
        return 1;
    }
    AppWindow& window = **opened;
    RenderContext renderContext(window.context(), {settings.width, settings.height});
    // Opened before loading, so that a missing track is reported at once,
    // not after the whole show has loaded; it starts when loading is done.
    Expected<std::unique_ptr<MusicClock>, bool> music = openTrack(options, err);
    if (!music) return 1;
    auto loaded = loadShow(show->bytes(), settings, window);
    if (!loaded && loaded.error().quitRequested) return 0;
    if (!loaded) {
        err << "tarnwick: " << show->describeLoadError(loaded.error().streamError) << "\n";
        return 1;
    }
    std::unique_ptr<MusicClock> clock =
        *music ? std::move(*music) : makeSilentMusicClock(silentShowLength((*loaded)->tracks));
    Player player(window, *clock, std::move(*loaded));
    std::optional<ShowWatcher> watcher;
    if (options.watch) {
        watcher.emplace(*options.project, show->file.files, settings);
        player.watch(*watcher, err);
    }
    player.start(options.startSeconds);
    while (player.frame()) {
        // Paused frames change only when a key or a reload changes them.
        if (clock->paused()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    clock->stop();
    return 0;
}

int renderCommand(const RenderOptions& options, std::ostream& out, std::ostream& err, bool progressOnTerminal) {
    Settings settings = options.settings;
    auto show = readShow(options.project);
    if (!show) {
        err << "tarnwick: " << show.error() << "\n";
        return 1;
    }
    auto drawn = OffscreenShow::open(
        show->bytes(), [&](const StreamError& error) { return show->describeLoadError(error); }, settings);
    if (!drawn) {
        err << "tarnwick: " << drawn.error() << "\n";
        return 1;
    }
    return writeFrames(**drawn, options, out, err, progressOnTerminal);
}

}  // namespace tarnwick
