// The two commands of the program that use the text format, with their file
// handling: compile SOURCE -o STREAM and dump STREAM [-o SOURCE] [--models DIR].
#pragma once

#include "base/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick {

struct CommandResult {
    int exitCode = 0;
    // For standard output (the source, when dump has no output file).
    std::string output;
    // Set when exitCode is not 0.
    std::optional<Error> error;
    // Lines "source:line:column: warning: message" for standard error.
    std::string warnings;
};

// Errors are placed by source line and column.
// Warnings leave the exit code alone unless warningsAreErrors, which also
// leaves the stream unwritten. With musicSeconds, the length of the show's
// music, clips that start after it are warned about too.
CommandResult compileCommand(const std::filesystem::path& sourcePath, const std::filesystem::path& streamPath,
                             bool warningsAreErrors = false, std::optional<double> musicSeconds = std::nullopt);

// The show may also be a source, compiled first (the dump is then the
// source in the printer's form). With an output file, images are written
// next to it as <stem>-<n>.png; without one, the source goes to output with
// its images inline. With a model directory, every external mesh is also
// written there as model-<n>.obj (n from 1, in stream order). Errors are
// placed by file and byte offset.
CommandResult dumpCommand(const std::filesystem::path& streamPath,
                          const std::optional<std::filesystem::path>& sourcePath,
                          const std::optional<std::filesystem::path>& modelDirectory = std::nullopt);

}  // namespace tarnwick
