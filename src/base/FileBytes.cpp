/*
 * Reads a whole regular file through a POSIX descriptor. It opens the file non-blocking, uses
 * fstat to refuse directories, other non-regular files and files over the limit, reads exactly the
 * size fstat reported, then tries one more byte to see whether the file grew. Each failure becomes
 * an Error placed at the path, and failures of system calls carry the errno text.
 */
#include "base/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwick {

namespace {

Error fileError(const std::filesystem::path& path, ErrorKind kind, std::string message) {
    return Error{kind, ErrorPlace::inFile(path.string()), std::move(message)};
}

// errno is copied first, before building strings or calling strerror can overwrite it. ENOENT maps
// to FileMissing and every other errno to FileUnreadable.
Error systemFailure(const std::filesystem::path& path, const char* what) {
    int error = errno;
    return fileError(path, error == ENOENT ? ErrorKind::FileMissing : ErrorKind::FileUnreadable,
                     std::string(what) + ": " + std::strerror(error));
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    // A negative fd from a failed open is kept but never closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    // Copying is deleted so that each descriptor is closed exactly once.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reported both when the file ends before its fstat size and when a byte follows that size.
Error changedWhileRead(const std::filesystem::path& path) {
    return fileError(path, ErrorKind::FileChanged, "cannot read the file: its size changed while it was read");
}

}  // namespace

Expected<std::vector<uint8_t>, Error> readFileBytes(const std::filesystem::path& path, uint64_t maxBytes) {
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return unexpected(systemFailure(path, "cannot open the file"));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return unexpected(systemFailure(path, "cannot read the file"));
    // Directories are tested before the general non-regular case so that they get their own
    // message.
    if (S_ISDIR(status.st_mode))
        return unexpected(fileError(path, ErrorKind::NotAFile, "cannot read the file: it is a directory"));
    if (!S_ISREG(status.st_mode)) {
        return unexpected(fileError(path, ErrorKind::NotAFile,
                                    "cannot read the file: it is not a regular file (a pipe or a device)"));
    }
    // Checked before anything is allocated. With the default limit of 1 << 30, a file of 2^31
    // bytes is refused here.
    if (uint64_t(status.st_size) > maxBytes) {
        return unexpected(fileError(path, ErrorKind::FileTooLarge,
                                    "cannot read the file: it has " + std::to_string(status.st_size) +
                                        " bytes, more than the " + std::to_string(maxBytes) + " allowed"));
    }
    // An empty file skips the loop and goes straight to the probe for an extra byte.
    std::vector<uint8_t> bytes(size_t(status.st_size));
    size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        // An interrupted read is retried without advancing filled.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unexpected(systemFailure(path, "cannot read the file"));
        // End of file before the buffer is full means the file shrank after fstat.
        if (got == 0) return unexpected(changedWhileRead(path));
        filled += size_t(got);
    }
    // One byte more means the file grew after its size was taken.
    uint8_t extra = 0;
    ssize_t more = ::read(file.get(), &extra, 1);
    while (more < 0 && errno == EINTR) more = ::read(file.get(), &extra, 1);
    // A result of 1 means the file grew, and a negative result is a read failure. Only 0 (end of
    // file right at the fstat size) succeeds.
    if (more != 0) return unexpected(more < 0 ? systemFailure(path, "cannot read the file") : changedWhileRead(path));
    return bytes;
}

}  // namespace tarnwick
