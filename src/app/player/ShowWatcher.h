// ShowWatcher: a show file and every file it was made from (a source's
// images and other files it names), read, compiled and loaded again when any
// of them changes, so that a new version can be swapped in while playing.
#pragma once

#include "authoring/ShowFile.h"
#include "base/Error.h"
#include "base/Expected.h"
#include "core/Project.h"
#include "project/Settings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {

class ShowWatcher {
public:
    // files: what the show now playing was made from (as readShowFile
    // lists them);
    // settings: those its first load left.
    ShowWatcher(std::filesystem::path path, const std::vector<std::filesystem::path>& files, Settings settings);

    using Reload = Expected<std::unique_ptr<Project>, Error>;

    // Nothing while no watched file changed since the last call (or since
    // construction); otherwise the new version loaded, or why it could not
    // be. Files appearing, disappearing, or changing size or modification
    // time count as changes. Loading needs the window's context and its
    // render context current.
    std::optional<Reload> poll();

    const std::filesystem::path& path() const { return path_; }

private:
    struct Stamp {
        std::filesystem::path path;
        bool exists = false;
        std::filesystem::file_time_type modified{};
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::filesystem::path& path);
    void watch(const std::vector<std::filesystem::path>& files);
    Reload load();

    std::filesystem::path path_;
    Settings settings_;
    std::vector<Stamp> stamps_;
};

}  // namespace tarnwick
