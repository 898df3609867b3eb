/*
 * Keeps a stamp (existence, size, modification time) of the show file and of each file its last
 * compile read, and compares them with the disk on every poll. A change starts reading and
 * compiling the show on a std::async thread; later polls collect the result, restamp the files
 * that compile listed, start one more compile if anything changed meanwhile, and finish the load
 * on the polling thread. A valid compile_ future is the only sign that a compile is under way.
 */
#include "app/player/ShowWatcher.h"

#include "app/player/LoadedShow.h"

#include <chrono>
#include <system_error>

namespace tarnwick {

ShowWatcher::ShowWatcher(std::filesystem::path path, const std::vector<std::filesystem::path>& files,
                         Settings settings)
    : path_(std::move(path)), settings_(settings) {
    watch(files);
}

// Any failure, or anything that is not a regular file, leaves exists false with default time and
// size, so a missing file and a directory stamp alike.
ShowWatcher::Stamp ShowWatcher::stampOf(const std::filesystem::path& path) {
    Stamp stamp{path};
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return stamp;
    stamp.modified = std::filesystem::last_write_time(path, error);
    if (error) return stamp;
    stamp.size = std::filesystem::file_size(path, error);
    stamp.exists = !error;
    return stamp;
}

// The show file itself is always watched, whatever the list holds.
void ShowWatcher::watch(const std::vector<std::filesystem::path>& files) {
    stamps_.clear();
    stamps_.push_back(stampOf(path_));
    for (const std::filesystem::path& file : files) {
        if (file != path_) stamps_.push_back(stampOf(file));
    }
}

bool ShowWatcher::restamp() {
    bool changed = false;
    // Every stamp is refreshed even after a difference is found, so the next call compares with
    // the present state.
    for (Stamp& stamp : stamps_) {
        Stamp now = stampOf(stamp.path);
        if (now != stamp) changed = true;
        stamp = now;
    }
    return changed;
}

std::optional<ShowWatcher::Reload> ShowWatcher::poll() {
    // compile_ is invalid before the first compile and after get, so this branch means nothing is
    // compiling.
    if (!compile_.valid()) {
        if (restamp()) startCompile();
        return std::nullopt;
    }
    if (restamp()) changedWhileCompiling_ = true;
    // A zero wait only asks whether the thread is done, so a poll never blocks.
    if (compile_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    Compiled compiled = compile_.get();
    // A failed version is watched for its own files: the one it broke on
    // among them, so that fixing it is noticed.
    watch(compiled.files);
    if (changedWhileCompiling_) {
        changedWhileCompiling_ = false;
        startCompile();
    }
    return load(std::move(compiled));
}

void ShowWatcher::waitForCompile() {
    // wait on a future with no shared state is not allowed, hence the check.
    if (compile_.valid()) compile_.wait();
}

void ShowWatcher::startCompile() {
    // path and settings are captured as copies, so the thread touches no member of the watcher.
    compile_ = std::async(std::launch::async, [path = path_, settings = settings_] {
        std::vector<std::filesystem::path> files;
        Expected<ShowFile, Error> file = readShowFile(path, &files);
        // The files read so far go back with the error too, so the file that broke stays watched.
        if (!file) return Compiled{unexpected(std::move(file.error())), std::move(files)};
        auto show = ReadShow::read(std::move(file->stream), settings);
        if (!show) {
            return Compiled{unexpected(inShowFile(std::move(show.error()), path.string(), file->format)),
                            std::move(files)};
        }
        return Compiled{std::move(*show), std::move(files), file->format};
    });
}

ShowWatcher::Reload ShowWatcher::load(Compiled compiled) {
    // A compile error passes unchanged; a failure of finish, run here on the polling thread, is
    // wrapped with the show's path and format.
    if (!compiled.show) return unexpected(std::move(compiled.show.error()));
    auto loaded = (*compiled.show)->finish();
    if (!loaded) return unexpected(inShowFile(std::move(loaded.error()), path_.string(), compiled.format));
    return std::move(*loaded);
}

}  // namespace tarnwick
