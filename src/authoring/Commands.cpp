#include "authoring/Commands.h"

#include "authoring/Compiler.h"
#include "authoring/Dumper.h"
#include "authoring/ShowFile.h"
#include "authoring/SourceParser.h"
#include "authoring/SourceWarnings.h"
#include "base/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace tarnwick {

namespace {

// Empty on success, otherwise "cannot write the file: " and the system's reason.
std::string writeFile(const std::filesystem::path& path, const void* data, size_t size) {
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return std::string("cannot write the file: ") + std::strerror(errno ? errno : EIO);
    file.write(static_cast<const char*>(data), std::streamsize(size));
    if (!file.flush()) return std::string("cannot write the file: ") + std::strerror(errno ? errno : EIO);
    return {};
}

CommandResult failure(std::string message) { return CommandResult{1, "", std::move(message), ""}; }

}  // namespace

CommandResult compileCommand(const std::filesystem::path& sourcePath, const std::filesystem::path& streamPath,
                             bool warningsAreErrors) {
    auto source = readFileBytes(sourcePath);
    if (!source) return failure(sourcePath.string() + ": " + source.error().message);
    std::string_view text(reinterpret_cast<const char*>(source->data()), source->size());
    // Parsed once: the compiler writes the stream from it, the warnings read it.
    auto parsed = parseShowSource(text, sourcePath.string(), sourcePath.parent_path());
    if (!parsed) return failure(describe(parsed.error()));
    auto compiled = compileShowModel(*parsed, sourcePath.string());
    if (!compiled) return failure(describe(compiled.error()));
    std::string warnings;
    for (SourceError& warning : findWarnings(*parsed, sourcePath.string())) {
        warning.message = "warning: " + warning.message;
        warnings += describe(warning) + "\n";
    }
    if (warningsAreErrors && !warnings.empty()) {
        CommandResult result = failure("the source has warnings, and --werror makes them errors");
        result.warnings = std::move(warnings);
        return result;
    }
    if (std::string problem = writeFile(streamPath, compiled->data(), compiled->size()); !problem.empty()) {
        CommandResult result = failure(streamPath.string() + ": " + problem);
        result.warnings = std::move(warnings);
        return result;
    }
    return CommandResult{0, "", "", std::move(warnings)};
}

CommandResult dumpCommand(const std::filesystem::path& streamPath,
                          const std::optional<std::filesystem::path>& sourcePath,
                          const std::optional<std::filesystem::path>& modelDirectory) {
    auto show = readShowFile(streamPath);
    if (!show) return failure(show.error().message);
    DumpOptions options;
    if (sourcePath) options.imageFilePrefix = sourcePath->stem().string() + "-";
    auto dumped = dumpShowStream(show->stream, options);
    if (!dumped) return failure(describeStreamError(streamPath.string(), show->format, dumped.error()));
    if (modelDirectory) {
        std::error_code ignored;
        std::filesystem::create_directories(*modelDirectory, ignored);
        for (size_t i = 0; i < dumped->models.size(); ++i) {
            std::filesystem::path modelPath = *modelDirectory / ("model-" + std::to_string(i + 1) + ".obj");
            const std::string& text = dumped->models[i];
            if (std::string problem = writeFile(modelPath, text.data(), text.size()); !problem.empty()) {
                return failure(modelPath.string() + ": " + problem);
            }
        }
    }
    if (!sourcePath) return CommandResult{0, std::move(dumped->source), "", ""};
    for (const DumpedImage& image : dumped->images) {
        std::filesystem::path imagePath = sourcePath->parent_path() / image.fileName;
        if (std::string problem = writeFile(imagePath, image.png.data(), image.png.size()); !problem.empty()) {
            return failure(imagePath.string() + ": " + problem);
        }
    }
    if (std::string problem = writeFile(*sourcePath, dumped->source.data(), dumped->source.size());
        !problem.empty()) {
        return failure(sourcePath->string() + ": " + problem);
    }
    return {};
}

}  // namespace tarnwick
