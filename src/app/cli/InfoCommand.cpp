/*
 * Reports what a show holds. The arguments are parsed by the info command's table, and the show is
 * read and decoded. For a source file, the decoded model is replaced by one parsed straight from
 * the source text, and the description is then printed with the stream's size.
 */
#include "app/cli/InfoCommand.h"

#include "app/cli/CommandTables.h"
#include "authoring/ShowFile.h"
#include "authoring/ShowInfo.h"
#include "authoring/SourceParser.h"
#include "base/FileBytes.h"

#include <ostream>
#include <string_view>

namespace tarnwick {

namespace {

// A source's records as written, its own names included; the stream's
// records would carry the names the decoder makes up.
Expected<ShowModel, Error> sourceModel(const std::filesystem::path& path) {
    auto text = readFileBytes(path);
    if (!text) return unexpected(std::move(text.error()));
    // The bytes are viewed as text without copying them. The view stays valid because text
    // outlives the parse.
    std::string_view source(reinterpret_cast<const char*>(text->data()), text->size());
    return parseShowSource(source, path.string(), path.parent_path());
}

}  // namespace

int infoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(INFO_COMMAND, args);
    if (!parsed) return usageError(INFO_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(INFO_COMMAND);
        return 0;
    }
    const std::string& name = parsed->text("SHOW");
    auto show = readDecodedShow(name);
    if (show && show->file.format == ShowFormat::Source) {
        auto written = sourceModel(name);
        // A source that decodes but fails to parse as written still fails the command, reporting
        // the parse error.
        if (!written) {
            show = unexpected(std::move(written.error()));
        } else {
            show->model = std::move(*written);
        }
    }
    if (!show) {
        err << "tarnwick: " << describe(show.error()) << "\n";
        return 1;
    }
    out << "show: " << name << (show->file.format == ShowFormat::Source ? " (source)" : " (stream)") << "\n";
    out << describeShow(show->model, show->file.stream.size());
    return 0;
}

}  // namespace tarnwick
