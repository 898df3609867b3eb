#include "authoring/Commands.h"

#include "authoring/Compiler.h"
#include "authoring/Dumper.h"
#include "authoring/ShowFile.h"
#include "base/FileBytes.h"

#include <fstream>
#include <string_view>

namespace tarnwick {

namespace {

bool writeFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(file.flush());
}

CommandResult failure(std::string message) { return CommandResult{1, "", std::move(message)}; }

}  // namespace

CommandResult compileCommand(const std::filesystem::path& sourcePath, const std::filesystem::path& streamPath) {
    auto source = readFileBytes(sourcePath);
    if (!source) return failure(sourcePath.string() + ": " + source.error().message);
    std::string_view text(reinterpret_cast<const char*>(source->data()), source->size());
    auto compiled = compileShowSource(text, sourcePath.string(), sourcePath.parent_path());
    if (!compiled) return failure(describe(compiled.error()));
    if (!writeFile(streamPath, compiled->data(), compiled->size())) {
        return failure(streamPath.string() + ": cannot write the file");
    }
    return {};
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
            if (!writeFile(modelPath, text.data(), text.size())) {
                return failure(modelPath.string() + ": cannot write the file");
            }
        }
    }
    if (!sourcePath) return CommandResult{0, std::move(dumped->source), ""};
    for (const DumpedImage& image : dumped->images) {
        std::filesystem::path imagePath = sourcePath->parent_path() / image.fileName;
        if (!writeFile(imagePath, image.png.data(), image.png.size())) {
            return failure(imagePath.string() + ": cannot write the file");
        }
    }
    if (!writeFile(*sourcePath, dumped->source.data(), dumped->source.size())) {
        return failure(sourcePath->string() + ": cannot write the file");
    }
    return {};
}

}  // namespace tarnwick
