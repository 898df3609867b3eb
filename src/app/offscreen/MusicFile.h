// MusicFile: the music track of an export as a path the encoder can open,
// also for the built-in show, whose music lives inside the program.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <filesystem>
#include <optional>
#include <span>

namespace tarnwick {

class MusicFile {
public:
    // The file given, else for a show from a file Tarnwick.ogg in the
    // current folder, else (the built-in show) its embedded music.
    static Expected<MusicFile, Error> choose(const std::optional<std::filesystem::path>& given, bool builtInShow);
    // Bytes held in an anonymous memory file, named by a path that this
    // process's children can open while it lives; nothing is left on disk.
    static Expected<MusicFile, Error> inMemory(std::span<const uint8_t> bytes);

    MusicFile(MusicFile&& other) noexcept;
    MusicFile& operator=(MusicFile&&) = delete;
    ~MusicFile();

    const std::filesystem::path& path() const { return path_; }
    // How messages name the track.
    std::string name() const;

private:
    explicit MusicFile(std::filesystem::path path, int memoryFile = -1) : path_(std::move(path)), memoryFile_(memoryFile) {}

    std::filesystem::path path_;
    int memoryFile_;
};

}  // namespace tarnwick
