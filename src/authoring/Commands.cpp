/*
 * Carries out the compile and dump commands and turns each outcome into a CommandResult. Compile
 * reads the source, parses it once, compiles that parse into stream bytes, then gathers warnings
 * from the same parse, each prefixed "warning: ", and writes the stream unless warnings count as
 * errors. Dump reads a show file, prints it as source, optionally writes each mesh as an OBJ file,
 * then returns the source as output or writes the images and the source beside the given path.
 * File writes go through writeFile and failures through failure, which sets exit code 1.
 */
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

// A FileUnwritable placed at the path, with the system's reason.
Expected<void, Error> writeFile(const std::filesystem::path& path, const void* data, size_t size) {
    // errno is read when the lambda runs, right after the failing step; EIO is used when the
    // failure left errno at 0, so the message still carries a reason string.
    auto cannotWrite = [&] {
        return unexpectedError(ErrorKind::FileUnwritable,
                               std::string("cannot write the file: ") + std::strerror(errno ? errno : EIO),
                               ErrorPlace::inFile(path.string()));
    };
    // Cleared so that a value left by an earlier call is not reported as this write's reason.
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return cannotWrite();
    file.write(static_cast<const char*>(data), std::streamsize(size));
    // A failed write leaves the stream failed, and flush on a failed stream reports false, so this
    // one test covers the write as well.
    if (!file.flush()) return cannotWrite();
    return {};
}

// Output and warnings start empty; callers that have warnings to show fill them in afterwards.
CommandResult failure(Error error) { return CommandResult{1, "", std::move(error), ""}; }

}  // namespace

CommandResult compileCommand(const std::filesystem::path& sourcePath, const std::filesystem::path& streamPath,
                             bool warningsAreErrors, std::optional<double> musicSeconds) {
    auto source = readFileBytes(sourcePath);
    if (!source) return failure(std::move(source.error()));
    std::string_view text(reinterpret_cast<const char*>(source->data()), source->size());
    // Parsed once: the compiler writes the stream from it, the warnings read it.
    auto parsed = parseShowSource(text, sourcePath.string(), sourcePath.parent_path());
    if (!parsed) return failure(std::move(parsed.error()));
    auto compiled = compileShowModel(*parsed, sourcePath.string());
    if (!compiled) return failure(std::move(compiled.error()));
    // Warnings are only looked for once the show has compiled, so a source with an error reports
    // that error alone.
    std::vector<Error> found = findWarnings(*parsed, sourcePath.string());
    if (musicSeconds) {
        std::vector<Error> pastMusic = findClipsPastMusic(*parsed, *musicSeconds, sourcePath.string());
        found.insert(found.end(), pastMusic.begin(), pastMusic.end());
    }
    std::string warnings;
    for (Error& warning : found) {
        warning.message = "warning: " + warning.message;
        warnings += describe(warning) + "\n";
    }
    // With warningsAreErrors the stream file is left untouched, but the warnings still go out with
    // the error so the user sees what tripped it.
    if (warningsAreErrors && !warnings.empty()) {
        CommandResult result = failure(Error{ErrorKind::Warning, ErrorPlace::inFile(sourcePath.string()),
                                             "the source has warnings, and --werror makes them errors"});
        result.warnings = std::move(warnings);
        return result;
    }
    // A failed write also keeps the warnings, so they are not lost behind the write error.
    if (auto written = writeFile(streamPath, compiled->data(), compiled->size()); !written) {
        CommandResult result = failure(written.error());
        result.warnings = std::move(warnings);
        return result;
    }
    return CommandResult{0, "", std::nullopt, std::move(warnings)};
}

CommandResult dumpCommand(const std::filesystem::path& streamPath,
                          const std::optional<std::filesystem::path>& sourcePath,
                          const std::optional<std::filesystem::path>& modelDirectory) {
    auto show = readShowFile(streamPath);
    if (!show) return failure(std::move(show.error()));
    DumpOptions options;
    // A source path "shows/intro.show" gives the prefix "intro-", so the dumper names the images
    // intro-1.png, intro-2.png and so on.
    if (sourcePath) options.imageFilePrefix = sourcePath->stem().string() + "-";
    auto dumped = dumpShowStream(show->stream, options);
    if (!dumped) return failure(inShowFile(std::move(dumped.error()), streamPath.string(), show->format));
    if (modelDirectory) {
        std::error_code ignored;
        // A directory that cannot be made is not reported here; the first model write then fails
        // with the system's reason.
        std::filesystem::create_directories(*modelDirectory, ignored);
        for (size_t i = 0; i < dumped->models.size(); ++i) {
            // Models are numbered from 1: models[0] becomes model-1.obj.
            std::filesystem::path modelPath = *modelDirectory / ("model-" + std::to_string(i + 1) + ".obj");
            const std::string& text = dumped->models[i];
            // The first failing write ends the command; models already written stay on disk.
            if (auto written = writeFile(modelPath, text.data(), text.size()); !written)
                return failure(written.error());
        }
    }
    // Without an output path the prefix stayed empty, so the images are inline in the source and
    // no file is written.
    if (!sourcePath) return CommandResult{0, std::move(dumped->source), std::nullopt, ""};
    // Images go next to the output source and are written before the source itself.
    for (const DumpedImage& image : dumped->images) {
        std::filesystem::path imagePath = sourcePath->parent_path() / image.fileName;
        if (auto written = writeFile(imagePath, image.png.data(), image.png.size()); !written) {
            return failure(written.error());
        }
    }
    if (auto written = writeFile(*sourcePath, dumped->source.data(), dumped->source.size()); !written) {
        return failure(written.error());
    }
    return {};
}

}  // namespace tarnwick
