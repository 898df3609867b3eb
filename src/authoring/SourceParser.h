// SourceParser: reads show source text into a ShowModel, checking every
// class, parameter name, value shape and range on the way.
#pragma once

#include "base/Expected.h"

#include "authoring/ShowModel.h"
#include "authoring/SourceFiles.h"
#include "base/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick {

// Names are kept as written; they are resolved when the stream is written.
// Image paths are relative to baseDirectory.
Expected<ShowModel, Error> parseShowSource(std::string_view text, const std::string& fileName,
                                           const std::filesystem::path& baseDirectory,
                                           TypeCatalogue types = operatorTypes());
// The same, reading the files the source names through files.
Expected<ShowModel, Error> parseShowSource(std::string_view text, const std::string& fileName, SourceFiles& files,
                                           TypeCatalogue types = operatorTypes());

}  // namespace tarnwick
