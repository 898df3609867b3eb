#include "authoring/Commands.h"

#include "authoring/Compiler.h"
#include "authoring/Dumper.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace tarnwick {

namespace {

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool writeFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(file.flush());
}

CommandResult failure(std::string message) { return CommandResult{1, "", std::move(message)}; }

}  // namespace

CommandResult compileCommand(const std::filesystem::path& sourcePath, const std::filesystem::path& streamPath) {
    std::optional<std::string> text = readFile(sourcePath);
    if (!text) return failure(sourcePath.string() + ": cannot read the file");
    CompileResult compiled = compileShowSource(*text, sourcePath.string(), sourcePath.parent_path());
    if (compiled.error) return failure(describe(*compiled.error));
    if (!writeFile(streamPath, compiled.stream.data(), compiled.stream.size())) {
        return failure(streamPath.string() + ": cannot write the file");
    }
    return {};
}

CommandResult dumpCommand(const std::filesystem::path& streamPath,
                          const std::optional<std::filesystem::path>& sourcePath) {
    std::optional<std::string> bytes = readFile(streamPath);
    if (!bytes) return failure(streamPath.string() + ": cannot read the file");
    DumpOptions options;
    if (sourcePath) options.imageFilePrefix = sourcePath->stem().string() + "-";
    DumpResult dumped = dumpShowStream(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), options);
    if (dumped.error) {
        return failure(streamPath.string() + ": byte " + std::to_string(dumped.error->offset) + ": " +
                       dumped.error->reason);
    }
    if (!sourcePath) return CommandResult{0, std::move(dumped.source), ""};
    for (const DumpedImage& image : dumped.images) {
        std::filesystem::path imagePath = sourcePath->parent_path() / image.fileName;
        if (!writeFile(imagePath, image.png.data(), image.png.size())) {
            return failure(imagePath.string() + ": cannot write the file");
        }
    }
    if (!writeFile(*sourcePath, dumped.source.data(), dumped.source.size())) {
        return failure(sourcePath->string() + ": cannot write the file");
    }
    return {};
}

}  // namespace tarnwick
