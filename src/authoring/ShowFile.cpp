/*
 * Tells a show file's compiled stream from its text source by its first bytes and turns either
 * into a stream. readShowFile passes a stream through unchecked and compiles a source in memory,
 * with included files found beside it. readDecodedShow decodes whatever readShowFile gave, so a
 * source is described from its compiled stream. clipsPastMusic reads the file again and parses a
 * source itself, so its warnings carry source lines.
 */
#include "authoring/ShowFile.h"

#include "authoring/Compiler.h"
#include "authoring/ShowDecoder.h"
#include "authoring/SourceFiles.h"
#include "authoring/SourceLexer.h"
#include "authoring/SourceParser.h"
#include "authoring/SourceWarnings.h"
#include "base/FileBytes.h"

#include <algorithm>
#include <string_view>

namespace tarnwick {

namespace {

// Printable ASCII, white space and UTF-8 sequences; a sequence cut off by
// the end of head counts.
bool isTextHead(std::span<const uint8_t> head) {
    // Continuation bytes are checked only inside head, so a head ending in 0xe2 0x82 still counts
    // as text; a zero byte fails at once.
    for (size_t i = 0; i < head.size();) {
        uint8_t byte = head[i];
        if (byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x7f)) {
            ++i;
            continue;
        }
        if (byte < 0xc2 || byte > 0xf4) return false;
        // Leads 0xc2 to 0xdf start two bytes, 0xe0 to 0xef three, 0xf0 to 0xf4 four.
        size_t length = byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
        for (size_t k = 1; k < length && i + k < head.size(); ++k) {
            if ((head[i + k] & 0xc0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

ShowFormat detectShowFormat(std::span<const uint8_t> bytes) {
    // UTF-16 is tried first, since its zero bytes would otherwise mark it a stream.
    if (looksLikeUtf16(bytes)) return ShowFormat::Source;
    // Only the first STREAM_HEAD_BYTES bytes decide, or the whole file when it is shorter.
    return isTextHead(bytes.first(std::min(bytes.size(), STREAM_HEAD_BYTES))) ? ShowFormat::Source
                                                                               : ShowFormat::Stream;
}

Error inShowFile(Error error, const std::string& name, ShowFormat format) {
    error.place.file = name;
    if (format == ShowFormat::Stream) {
        error.message += "\n(it is not text, so it was read as a compiled show stream; a show source would be text)";
    }
    return error;
}

Expected<ShowFile, Error> readShowFile(const std::filesystem::path& path, std::vector<std::filesystem::path>* files) {
    // The file is listed before reading, so it is reported even when the read fails.
    if (files) *files = {path};
    auto bytes = readFileBytes(path);
    if (!bytes) return unexpected(std::move(bytes.error()));
    if (bytes->empty()) {
        return unexpected(Error{ErrorKind::BadValue, ErrorPlace::inFile(path.string()),
                                "the file is empty; expected a compiled show stream or a show source"});
    }
    if (detectShowFormat(*bytes) == ShowFormat::Stream) return ShowFile{ShowFormat::Stream, std::move(*bytes)};

    SourceFiles sources(path.parent_path());
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto compiled = compileShowSource(text, path.string(), sources);
    // Referenced files are added before the result is checked, so a failed compile still reports
    // what it tried.
    if (files) files->insert(files->end(), sources.referenced().begin(), sources.referenced().end());
    if (!compiled) return unexpected(std::move(compiled.error()));
    return ShowFile{ShowFormat::Source, std::move(*compiled)};
}

std::vector<Error> clipsPastMusic(const std::filesystem::path& path, const ShowFile& file, double musicSeconds) {
    if (file.format == ShowFormat::Stream) {
        // A stream that does not decode gives no warnings.
        auto decoded = decodeShowStream(file.stream);
        return decoded ? findClipsPastMusic(*decoded, musicSeconds, path.string()) : std::vector<Error>{};
    }
    // A source is parsed again from disk so that each warning keeps its line.
    auto bytes = readFileBytes(path);
    if (!bytes) return {};
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto parsed = parseShowSource(text, path.string(), path.parent_path());
    return parsed ? findClipsPastMusic(*parsed, musicSeconds, path.string()) : std::vector<Error>{};
}

Expected<DecodedShow, Error> readDecodedShow(const std::filesystem::path& path) {
    auto show = readShowFile(path);
    if (!show) return unexpected(std::move(show.error()));
    auto decoded = decodeShowStream(show->stream);
    if (!decoded) return unexpected(inShowFile(std::move(decoded.error()), path.string(), show->format));
    return DecodedShow{std::move(*show), std::move(*decoded)};
}

}  // namespace tarnwick
