/*
 * Turns an export's music into a path an encoder can open. The path is either the file given, the
 * default file name in the current folder, or the program's embedded bytes copied into an
 * anonymous memory file reached through /proc. The memory file's descriptor stays open in the
 * MusicFile and the destructor closes it, so the path works only while that object lives. Moving
 * hands the descriptor over and leaves -1 in the source.
 */
#include "app/offscreen/MusicFile.h"

#include "app/EmbeddedShow.h"
#include "platform/audio/Music.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace tarnwick {

Expected<MusicFile, Error> MusicFile::choose(const std::optional<std::filesystem::path>& given, bool builtInShow) {
    if (given) return MusicFile(*given);
    if (!builtInShow) return MusicFile(MUSIC_FILE_NAME);
    return inMemory(embeddedMusic());
}

Expected<MusicFile, Error> MusicFile::inMemory(std::span<const uint8_t> bytes) {
    // With MFD_CLOEXEC the descriptor is not inherited across exec; a child opens the memory file
    // through this process's /proc/<pid>/fd path instead.
    const int file = memfd_create("Tarnwick.ogg", MFD_CLOEXEC);
    if (file < 0) {
        return unexpectedError(ErrorKind::FileUnwritable, std::string("cannot hold it in memory: ") + std::strerror(errno),
                               ErrorPlace::inFile(EMBEDDED_MUSIC_NAME));
    }
    // Built before writing so that any early return below closes the descriptor through the
    // destructor.
    MusicFile music("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(file), file);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
        // cannot spin without progress.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            return unexpectedError(ErrorKind::FileUnwritable,
                                   std::string("cannot hold it in memory: ") + std::strerror(errno),
                                   ErrorPlace::inFile(EMBEDDED_MUSIC_NAME));
        }
        done += size_t(wrote);
    }
    return music;
}

MusicFile::MusicFile(MusicFile&& other) noexcept
    : path_(std::move(other.path_)), memoryFile_(std::exchange(other.memoryFile_, -1)) {}

MusicFile::~MusicFile() {
    if (memoryFile_ >= 0) close(memoryFile_);
}

std::string MusicFile::name() const { return memoryFile_ >= 0 ? EMBEDDED_MUSIC_NAME : path_.string(); }

}  // namespace tarnwick
