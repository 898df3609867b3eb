// The text-format compiler: show source in, the exact project stream out, or
// an error that names the file, line and column of the construct at fault.
#pragma once

#include "base/Error.h"
#include "authoring/SourceFiles.h"
#include "authoring/ShowModel.h"
#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// fileName is used in errors only; image paths in the source are relative to
// baseDirectory. The stream is loaded once with the project reader before it
// is returned, so anything the player would reject (a link to an operator of
// the wrong kind, a cycle) is reported here at its source position. Repeats
// of curves keyed in bars and beats are written out as keys (BeatRepeats.h).
Expected<std::vector<uint8_t>, Error> compileShowSource(std::string_view text, const std::string& fileName,
                                                        const std::filesystem::path& baseDirectory);
// The same, reading the files the source names through files, which notes
// them.
Expected<std::vector<uint8_t>, Error> compileShowSource(std::string_view text, const std::string& fileName,
                                                        SourceFiles& files);
// Writes and checks a show already parsed, for callers that also read the
// parsed show (for warnings) and so parse it only once.
Expected<std::vector<uint8_t>, Error> compileShowModel(const ShowModel& show, const std::string& fileName);

}  // namespace tarnwick
