// OutputFile: the files a command writes. Whether one can be written is
// known before any work is done for it, and a long one is written under a
// temporary name beside it, taking its name only when whole.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <filesystem>

namespace tarnwick {

// Makes the folders out lies in when missing, then checks by trying that a
// file can be created there, or that out, when it exists, can be written.
// FileUnwritable (a read-only folder or disk, a folder that cannot be made)
// or NotAFile (a folder or a device at out), placed at out.
Expected<void, Error> checkOutputFile(const std::filesystem::path& out);

// An empty file beside out, in the same folder so that renaming it cannot
// cross file systems, under a hidden unique name with out's extension
// (".show.Xy3kQ9.mp4"). Removed when it goes, unless it became out: so two
// runs writing the same output never write into one file, and a failed or
// interrupted one leaves out as it was and nothing half-written.
class TemporaryOutput {
public:
    // FileUnwritable, placed at out, when no file can be made beside it.
    static Expected<TemporaryOutput, Error> create(const std::filesystem::path& out);
    TemporaryOutput(TemporaryOutput&& other) noexcept;
    TemporaryOutput& operator=(TemporaryOutput&&) = delete;
    ~TemporaryOutput();

    const std::filesystem::path& path() const { return path_; }
    // Flushes the file to the disk and renames it onto out in one step: a
    // reader of out sees the old file or the new one, each whole.
    Expected<void, Error> replaceOutput();

private:
    TemporaryOutput(std::filesystem::path out, std::filesystem::path path);

    std::filesystem::path out_;
    // Empty once renamed or moved from.
    std::filesystem::path path_;
};

}  // namespace tarnwick
