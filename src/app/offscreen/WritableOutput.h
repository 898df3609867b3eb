// WritableOutput: the check that an output file can be written, made before
// anything is drawn, so a long render or export does not fail at its end.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <filesystem>

namespace tarnwick {

// Makes path's folder when it is missing, then checks that a file can be
// made in it (a read-only file system, a folder of another user, a missing
// device fail here) and that path, when it exists, is a regular file open
// for writing. Writes nothing else, and leaves an existing path as it was.
// Failures are FileUnwritable or NotAFile placed at path.
Expected<void, Error> checkWritableOutput(const std::filesystem::path& path);

}  // namespace tarnwick
