// ShowWatcher: a show file and every file it was made from (a source's
// images and other files it names), read, compiled and loaded again when any
// of them changes, so that a new version can be swapped in while playing.
#pragma once

#include "app/player/LoadedShow.h"
#include "authoring/ShowFile.h"
#include "base/Error.h"
#include "base/Expected.h"
#include "core/Project.h"
#include "project/Settings.h"

#include <cstdint>
#include <filesystem>
#include <future>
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
    // Waits for a compile still under way.
    ~ShowWatcher() = default;

    using Reload = Expected<std::unique_ptr<Project>, Error>;

    // Called once a frame. A change to a watched file (appearing,
    // disappearing, or changing size or modification time) starts reading,
    // compiling and loading the show on a thread of its own, as far as a
    // load goes without GL (its images decoded and computed), so the show
    // playing goes on meanwhile; the first call after that finished
    // precalculates the rest and answers the new version, or why there is
    // none. Nothing otherwise. A change while compiling starts another
    // compile once this one is answered. Precalculation needs the window's
    // context and its render context current, and runs on the calling
    // thread, which owns them.
    std::optional<Reload> poll();
    // Waits for the compile under way, if any, so that the next poll answers.
    void waitForCompile();

    const std::filesystem::path& path() const { return path_; }

private:
    struct Stamp {
        std::filesystem::path path;
        bool exists = false;
        std::filesystem::file_time_type modified{};
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    // What the compiling thread hands back.
    struct Compiled {
        Expected<std::unique_ptr<ReadShow>, Error> show;
        std::vector<std::filesystem::path> files;
        ShowFormat format = ShowFormat::Stream;
    };
    static Stamp stampOf(const std::filesystem::path& path);
    void watch(const std::vector<std::filesystem::path>& files);
    // Stamps every watched file again; true when any differs.
    bool restamp();
    void startCompile();
    Reload load(Compiled compiled);

    std::filesystem::path path_;
    Settings settings_;
    std::vector<Stamp> stamps_;
    // Touches nothing but the files and what it makes: a compile's trial
    // load runs in a project of its own.
    std::future<Compiled> compile_;
    bool changedWhileCompiling_ = false;
};

}  // namespace tarnwick
