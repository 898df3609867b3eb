/*
 * Turns a project stream back into show source. The stream is validated and decoded into a show
 * model, and that model is written again and compared byte for byte with the input, so a dump is
 * refused unless its source would compile back to the same stream. The printer then asks a
 * callback for each image's file name, and every mesh field is exported as OBJ text.
 */
#include "authoring/Dumper.h"

#include "authoring/ObjImport.h"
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
Error rewriteError(size_t offset, std::string message) {
    Error error;
    error.place.offset = offset;
    error.message = std::move(message);
    return error;
}

Expected<void, Error> checkRewrite(const ShowModel& show, std::span<const uint8_t> stream) {
    // No source name is given: this rewrite is only compared, and its errors are placed by offset.
    auto written = writeShowStream(show, "");
    if (!written) return unexpected(rewriteError(0, written.error().message));
    const std::vector<uint8_t>& bytes = written->bytes;
    // std::mismatch stops at the end of the shorter range, so a rewrite that is only a prefix of
    // the stream, or runs past it, still fails; the offset reported is into the given stream.
    auto [ours, theirs] = std::mismatch(bytes.begin(), bytes.end(), stream.begin(), stream.end());
    if (ours == bytes.end() && theirs == stream.end()) return {};
    return unexpected(rewriteError(size_t(theirs - stream.begin()),
                                   "the stream holds data that its operators' payload schemas do not describe"));
}

// Depth first, a node's own fields before its children, which keeps the meshes in stream order.
void collectModels(const std::vector<OperatorNode>& nodes, std::vector<std::string>& models) {
    for (const OperatorNode& node : nodes) {
        for (const FieldValue& field : node.fields) {
            if (const auto* mesh = std::get_if<MeshRecord>(&field.content)) models.push_back(exportObjText(*mesh));
        }
        collectModels(node.children, models);
    }
}

}  // namespace

Expected<Dump, Error> dumpShowStream(std::span<const uint8_t> stream, const DumpOptions& options) {
    if (auto valid = validateStream(stream); !valid) return unexpected(valid.error());
    auto decoded = decodeShowStream(stream);
    if (!decoded) return unexpected(std::move(decoded.error()));
    const ShowModel& show = *decoded;
    if (auto rewritten = checkRewrite(show, stream); !rewritten) return unexpected(rewritten.error());

    Dump result;
    std::map<std::vector<uint8_t>, std::string> files;
    ImageNamer nameImage = [&](const std::vector<uint8_t>& png) -> std::optional<std::string> {
        // nullopt makes the printer put the image inline.
        if (options.imageFilePrefix.empty() || !isPlayablePng(png)) return std::nullopt;
        // The map is keyed by the PNG bytes, so identical images share one file; numbers follow
        // first appearance, so with prefix "show-" images A, B, A become show-1.png, show-2.png,
        // show-1.png and only two entries reach result.images.
        auto [entry, added] = files.emplace(png, options.imageFilePrefix + std::to_string(files.size() + 1) + ".png");
        if (added) result.images.push_back({entry->second, png});
        return entry->second;
    };
    result.source = printShowSource(show, nameImage);
    // Loader meshes are collected before the main ones, matching the loader's place first in the
    // stream.
    if (show.loader) collectModels(show.loader->roots, result.models);
    collectModels(show.main.roots, result.models);
    return result;
}

}  // namespace tarnwick
