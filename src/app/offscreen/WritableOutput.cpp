#include "app/offscreen/WritableOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tarnwick {

namespace {

Unexpected<Error> unwritable(const std::filesystem::path& path, std::string reason) {
    return unexpectedError(ErrorKind::FileUnwritable, std::move(reason), ErrorPlace::inFile(path.string()));
}

}  // namespace

Expected<void, Error> checkWritableOutput(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) return unwritable(path, "cannot make the folder " + folder.string() + ": " + made.message());

    std::error_code checked;
    const std::filesystem::file_status status = std::filesystem::status(path, checked);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            return unexpectedError(ErrorKind::NotAFile, "is not a regular file, and an output must be one",
                                   ErrorPlace::inFile(path.string()));
        }
        const int existing = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (existing < 0) return unwritable(path, std::strerror(errno));
        close(existing);
    }

    // A file that is made and removed again is the one test every file
    // system answers truly; permission bits alone do not tell a read-only
    // mount, and root passes them all.
    std::string probe = (folder / ".tarnwick-output-XXXXXX").string();
    const int probeFile = mkstemp(probe.data());
    if (probeFile < 0) return unwritable(path, "cannot write in " + folder.string() + ": " + std::strerror(errno));
    close(probeFile);
    unlink(probe.c_str());
    return {};
}

}  // namespace tarnwick
