// The text-format compiler: show source in, the exact project stream out, or
// an error that names the file, line and column of the construct at fault.
#pragma once

#include "authoring/SourceError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct CompileResult {
    // Empty when there is an error.
    std::vector<uint8_t> stream;
    std::optional<SourceError> error;
};

// fileName is used in errors only; image paths in the source are relative to
// baseDirectory. The stream is loaded once with the project reader before it
// is returned, so anything the player would reject (a link to an operator of
// the wrong kind, a cycle) is reported here at its source position.
CompileResult compileShowSource(std::string_view text, const std::string& fileName,
                                const std::filesystem::path& baseDirectory);

}  // namespace tarnwick
