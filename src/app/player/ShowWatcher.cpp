#include "app/player/ShowWatcher.h"

#include "app/player/LoadedShow.h"

#include <system_error>

namespace tarnwick {

ShowWatcher::ShowWatcher(std::filesystem::path path, const std::vector<std::filesystem::path>& files,
                         Settings settings)
    : path_(std::move(path)), settings_(settings) {
    watch(files);
}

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

std::optional<ShowWatcher::Reload> ShowWatcher::poll() {
    bool changed = false;
    for (Stamp& stamp : stamps_) {
        Stamp now = stampOf(stamp.path);
        if (now != stamp) changed = true;
        stamp = now;
    }
    if (!changed) return std::nullopt;
    return load();
}

ShowWatcher::Reload ShowWatcher::load() {
    std::vector<std::filesystem::path> files;
    auto show = readShowFile(path_, &files);
    // A failed version is watched for its own files: the one it broke on
    // among them, so that fixing it is noticed.
    watch(files);
    if (!show) return unexpected(std::move(show.error()));
    auto loaded = loadShowQuietly(show->stream, settings_);
    if (!loaded) return unexpected(inShowFile(std::move(loaded.error()), path_.string(), show->format));
    return std::move(*loaded);
}

}  // namespace tarnwick
