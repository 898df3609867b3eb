#include "authoring/Dumper.h"

#include "authoring/PngEmbedding.h"
#include "authoring/ShowDecoder.h"
#include "authoring/ShowWriter.h"
#include "authoring/SourcePrinter.h"
#include "authoring/StreamValidation.h"

#include <algorithm>
#include <map>

namespace tarnwick {

namespace {

// The dump is only worth printing if it compiles back to the same bytes; a
// payload schema that disagrees with its operator's load would break that.
StreamError rewriteError(size_t offset, std::string message) {
    StreamError error;
    error.offset = offset;
    error.message = std::move(message);
    return error;
}

std::optional<StreamError> checkRewrite(const ShowModel& show, std::span<const uint8_t> stream) {
    auto written = writeShowStream(show, "");
    if (auto* error = std::get_if<SourceError>(&written)) return rewriteError(0, error->message);
    const std::vector<uint8_t>& bytes = std::get<WrittenStream>(written).bytes;
    auto [ours, theirs] = std::mismatch(bytes.begin(), bytes.end(), stream.begin(), stream.end());
    if (ours == bytes.end() && theirs == stream.end()) return std::nullopt;
    return rewriteError(size_t(theirs - stream.begin()),
                        "the stream holds data that its operators' payload schemas do not describe");
}

}  // namespace

DumpResult dumpShowStream(std::span<const uint8_t> stream, const DumpOptions& options) {
    DumpResult result;
    if ((result.error = validateStream(stream))) return result;
    auto decoded = decodeShowStream(stream);
    if (auto* error = std::get_if<StreamError>(&decoded)) {
        result.error = std::move(*error);
        return result;
    }
    const ShowModel& show = std::get<ShowModel>(decoded);
    if ((result.error = checkRewrite(show, stream))) return result;

    std::map<std::vector<uint8_t>, std::string> files;
    ImageNamer nameImage = [&](const std::vector<uint8_t>& png) -> std::optional<std::string> {
        if (options.imageFilePrefix.empty() || !isPlayablePng(png)) return std::nullopt;
        auto [entry, added] = files.emplace(png, options.imageFilePrefix + std::to_string(files.size() + 1) + ".png");
        if (added) result.images.push_back({entry->second, png});
        return entry->second;
    };
    result.source = printShowSource(show, nameImage);
    return result;
}

}  // namespace tarnwick
