#include "authoring/ShowFile.h"

#include "authoring/Compiler.h"
#include "authoring/ShowDecoder.h"
#include "authoring/SourceFiles.h"
#include "base/FileBytes.h"

#include <algorithm>
#include <string_view>

namespace tarnwick {

ShowFormat detectShowFormat(std::span<const uint8_t> bytes) {
    return std::find(bytes.begin(), bytes.end(), uint8_t(0)) == bytes.end() ? ShowFormat::Source : ShowFormat::Stream;
}

std::string describeStreamError(const std::string& name, ShowFormat format, const StreamError& error) {
    std::string message = name + ": " + describe(error);
    if (format == ShowFormat::Stream) {
        message += "\n(it is not text, so it was read as a compiled show stream; a show source would be text)";
    }
    return message;
}

Expected<ShowFile, ShowFileError> readShowFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    auto bytes = readFileBytes(path);
    if (!bytes) return unexpected(ShowFileError{name + ": " + bytes.error().message, std::nullopt, {path}});
    if (bytes->empty()) {
        return unexpected(ShowFileError{name + ": the file is empty; expected a compiled show stream or a show source",
                                        std::nullopt, {path}});
    }
    if (detectShowFormat(*bytes) == ShowFormat::Stream) return ShowFile{ShowFormat::Stream, std::move(*bytes), {path}};

    SourceFiles files(path.parent_path());
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto compiled = compileShowSource(text, name, files);
    std::vector<std::filesystem::path> read = {path};
    read.insert(read.end(), files.referenced().begin(), files.referenced().end());
    if (!compiled) {
        return unexpected(ShowFileError{describe(compiled.error()), std::move(compiled.error()), std::move(read)});
    }
    return ShowFile{ShowFormat::Source, std::move(*compiled), std::move(read)};
}

Expected<DecodedShow, std::string> readDecodedShow(const std::filesystem::path& path) {
    auto show = readShowFile(path);
    if (!show) return unexpected(std::move(show.error().message));
    auto decoded = decodeShowStream(show->stream);
    if (!decoded) return unexpected(describeStreamError(path.string(), show->format, decoded.error()));
    return DecodedShow{std::move(*show), std::move(*decoded)};
}

}  // namespace tarnwick
