/*
 * Checks output paths and writes outputs through a hidden file beside them. Both checkOutputFile
 * and TemporaryOutput::create go through createBeside, which exclusively creates a new file in
 * out's folder. The check deletes that file at once. TemporaryOutput keeps it until replaceOutput
 * flushes it and renames it onto out, or until the destructor unlinks it. An empty path_ marks a
 * file that was renamed or moved from.
 */
#include "app/offscreen/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>

namespace tarnwick {

namespace {

Unexpected<Error> unwritable(const std::filesystem::path& out, const std::string& reason) {
    return unexpectedError(ErrorKind::FileUnwritable, reason, ErrorPlace::inFile(out.string()));
}

std::filesystem::path folderOf(const std::filesystem::path& out) {
    // A bare name such as "video.mp4" has an empty parent, which would not do for open or for
    // messages, so "." stands for the current folder.
    return out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
}

// Creates a new empty file beside out under a fresh hidden name; the mode is
// the one any new file gets (0666 less the umask), which the output keeps.
Expected<std::filesystem::path, Error> createBeside(const std::filesystem::path& out) {
    constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof LETTERS counts the closing '\0': 63 bytes, so the 62 letters have indexes 0 to 61,
    // which is sizeof - 2.
    std::uniform_int_distribution<size_t> letter(0, sizeof LETTERS - 2);
    int error = EEXIST;
    // Only a name clash (EEXIST) is retried, for up to 100 names; any other error, such as EACCES,
    // ends the loop at once and is the one reported.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string unique;
        for (int i = 0; i < 6; ++i) unique += LETTERS[letter(random)];
        std::filesystem::path path =
            folderOf(out) / ("." + out.stem().string() + "." + unique + out.extension().string());
        // O_EXCL fails when the name already exists, so two runs never open the same temporary.
        int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0) {
            close(file);
            return path;
        }
        error = errno;
    }
    return unwritable(out, "cannot create a file in " + folderOf(out).string() + ": " + std::strerror(error));
}

}  // namespace

Expected<void, Error> checkOutputFile(const std::filesystem::path& out) {
    const std::filesystem::path folder = folderOf(out);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return unwritable(out, "cannot make the folder " + folder.string() + ": " + error.message());
    struct stat existing {};
    // An existing output is opened without O_TRUNC, so a run that fails later leaves it as it was.
    if (stat(out.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            return unexpectedError(ErrorKind::NotAFile, "not a regular file, so no output can go there",
                                   ErrorPlace::inFile(out.string()));
        }
        // Opened to write and closed untouched: nothing is truncated yet.
        int file = open(out.c_str(), O_WRONLY | O_CLOEXEC);
        if (file < 0) return unwritable(out, std::string("cannot be written: ") + std::strerror(errno));
        close(file);
        return {};
    }
    auto probe = createBeside(out);
    if (!probe) return unexpected(std::move(probe.error()));
    // The probe only had to prove that a file can be made there, so it is removed.
    unlink(probe->c_str());
    return {};
}

Expected<TemporaryOutput, Error> TemporaryOutput::create(const std::filesystem::path& out) {
    auto path = createBeside(out);
    if (!path) return unexpected(std::move(path.error()));
    return TemporaryOutput(out, std::move(*path));
}

TemporaryOutput::TemporaryOutput(std::filesystem::path out, std::filesystem::path path)
    : out_(std::move(out)), path_(std::move(path)) {}

TemporaryOutput::TemporaryOutput(TemporaryOutput&& other) noexcept
    : out_(std::move(other.out_)), path_(std::exchange(other.path_, {})) {}

TemporaryOutput::~TemporaryOutput() {
    if (!path_.empty()) unlink(path_.c_str());
}

Expected<void, Error> TemporaryOutput::replaceOutput() {
    int file = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    // The data is synced before the rename, so that out never names a file whose contents are not
    // yet on the disk.
    if (file < 0 || fsync(file) != 0) {
        int error = errno;
        if (file >= 0) close(file);
        return unwritable(out_, std::string("cannot save ") + path_.string() + ": " + std::strerror(error));
    }
    close(file);
    if (rename(path_.c_str(), out_.c_str()) != 0) {
        return unwritable(out_, std::string("cannot rename ") + path_.string() + " onto it: " + std::strerror(errno));
    }
    // Cleared right after the rename so that the destructor does not unlink what is now out.
    path_.clear();
    // The rename itself lasts once the folder is on the disk too.
    int folder = open(folderOf(out_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        // A folder that cannot be opened or synced is not reported: the rename has already taken
        // place.
        fsync(folder);
        close(folder);
    }
    return {};
}

}  // namespace tarnwick
