#include "app/cli/ShowCommands.h"

#include "app/EmbeddedShow.h"
#include "app/offscreen/OffscreenShow.h"
#include "app/offscreen/RenderFrames.h"
#include "app/player/AntiAliasing.h"
#include "app/player/LoadedShow.h"
#include "app/player/Playback.h"
#include "app/player/Player.h"
#include "app/player/SetupDialogState.h"
#include "app/player/ShowWatcher.h"
#include "authoring/ShowFile.h"
#include "platform/audio/Music.h"
#include "platform/cpu/CpuCheck.h"
#include "platform/window/AppWindow.h"
#include "platform/window/SetupDialog.h"
#include "project/ClipSchedule.h"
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
    // What the show was made from, for a watcher.
    std::vector<std::filesystem::path> files;

    std::span<const uint8_t> bytes() const {
        return embedded ? embeddedShow() : std::span<const uint8_t>(file.stream);
    }
    // A stream the player's reader rejected, placed in this show.
    Error placed(Error error) const {
        if (!embedded) return inShowFile(std::move(error), name, file.format);
        error.place.file = name;
        return error;
    }
};

// A stream as it is, a source compiled in memory; the error names the file.
Expected<ShowBytes, Error> readShow(const std::optional<std::filesystem::path>& project) {
    if (!project) return ShowBytes{{}, true, EMBEDDED_SHOW_NAME, {}};
    std::vector<std::filesystem::path> files;
    auto file = readShowFile(*project, &files);
    if (!file) return unexpected(std::move(file.error()));
    return ShowBytes{std::move(*file), false, project->string(), std::move(files)};
}

// A clip that starts after the music has ended never shows; only a command
// that has both can tell.
void warnOfClipsPastMusic(const ShowBytes& show, const MusicClock& music, std::ostream& err) {
    if (show.embedded) return;
    const double musicSeconds = music.bytesToSeconds(music.lengthBytes());
    for (Error& warning : clipsPastMusic(show.name, show.file, musicSeconds)) {
        warning.message = "warning: " + warning.message;
        err << describe(warning) << "\n";
    }
}

// Runs the setup dialog over settings. Returns an exit code when the program
// should end here.
std::optional<int> chooseSettings(Settings& settings, std::ostream& err) {
    SetupDialogState dialog(chosenOrDefault(std::nullopt));
    Expected<SetupDialogChoice, Error> outcome = runSetupDialog(dialog);
    if (!outcome && outcome.error().kind == ErrorKind::NoDisplay) {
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
// track is missing. Warnings go to err.
Expected<std::unique_ptr<MusicClock>, Error> openTrack(const PlayOptions& options, std::ostream& err) {
    if (options.noMusic) return std::unique_ptr<MusicClock>();
    // The built-in show plays its own music; a show from a file, the track
    // in the current folder.
    Expected<OpenedMusic, Error> music = options.music    ? openMusic(*options.music)
                                         : options.project ? openMusic(MUSIC_FILE_NAME)
                                                           : openMusic(embeddedMusic(), EMBEDDED_MUSIC_NAME);
    if (!music && options.allowSilence && music.error().kind == ErrorKind::FileMissing) {
        err << "tarnwick: " << describe(music.error()) << "; playing without music\n";
        return std::unique_ptr<MusicClock>();
    }
    if (!music) return unexpected(std::move(music.error()));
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
    } else {
        applyAntiAliasing(chosenOrDefault(options.antiAliasing), settings);
    }
    auto show = readShow(options.project);
    if (!show) {
        err << "tarnwick: " << describe(show.error()) << "\n";
        return 1;
    }
    OpenedWindow opened = openWindow({settings.width, settings.height, settings.fullScreen, windowSampling(settings)});
    if (!opened) {
        err << "tarnwick: cannot open the show's window: " << opened.error().message << "\n";
        if (opened.error().kind == ErrorKind::NoDisplay) err << RENDER_HINT << "\n";
        return 1;
    }
    AppWindow& window = **opened;
    RenderContext renderContext(window.context(), {settings.width, settings.height});
    // Opened before loading, so that a missing track is reported at once,
    // not after the whole show has loaded; it starts when loading is done.
    Expected<std::unique_ptr<MusicClock>, Error> music = openTrack(options, err);
    if (!music) {
        err << "tarnwick: " << describe(music.error()) << "\n";
        if (music.error().kind == ErrorKind::FileMissing) {
            err << "(--music FILE names the track; --no-music or --allow-silence play without one)\n";
        }
        return 1;
    }
    if (*music) warnOfClipsPastMusic(*show, **music, err);
    auto loaded = loadShow(show->bytes(), settings, window);
    if (!loaded && loaded.error().kind == ErrorKind::QuitRequested) return 0;
    if (!loaded) {
        err << "tarnwick: " << describe(show->placed(loaded.error())) << "\n";
        return 1;
    }
    std::unique_ptr<MusicClock> clock =
        *music ? std::move(*music) : makeSilentMusicClock(silentShowLength((*loaded)->tracks));
    Player player(window, *clock, std::move(*loaded));
    if (settings.postAntiAliasing) player.usePostAntiAliasing();
    player.nameFrames(options.project ? options.project->stem().string() : "tarnwick", err);
    std::optional<ShowWatcher> watcher;
    if (options.watch) {
        watcher.emplace(*options.project, show->files, settings);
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
    applyAntiAliasing(chosenOrDefault(options.antiAliasing), settings);
    if (auto writable = checkRenderOutputs(options); !writable) {
        err << "tarnwick: " << describe(writable.error()) << "\n";
        return 1;
    }
    auto show = readShow(options.project);
    if (!show) {
        err << "tarnwick: " << describe(show.error()) << "\n";
        return 1;
    }
    auto drawn = OffscreenShow::open(show->bytes(), settings);
    if (!drawn) {
        // The stream's errors lie at a byte of it; the surface's lie nowhere.
        const Error& error = drawn.error();
        err << "tarnwick: " << describe(error.place.offset ? show->placed(error) : error) << "\n";
        return 1;
    }
    if (!(*drawn)->warning().empty()) err << "tarnwick: warning: " << (*drawn)->warning() << "\n";
    return writeFrames(**drawn, options, out, err, progressOnTerminal);
}

}  // namespace tarnwick
