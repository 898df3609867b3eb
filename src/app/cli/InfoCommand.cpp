#include "app/cli/InfoCommand.h"

#include "app/cli/CommandTables.h"
#include "authoring/ShowFile.h"
#include "authoring/ShowInfo.h"

#include <ostream>

namespace tarnwick {

int infoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(INFO_COMMAND, args);
    if (!parsed) return usageError(INFO_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(INFO_COMMAND);
        return 0;
    }
    const std::string& name = parsed->text("SHOW");
    auto show = readDecodedShow(name);
    if (!show) {
        err << "tarnwick: " << describe(show.error()) << "\n";
        return 1;
    }
    out << "show: " << name << (show->file.format == ShowFormat::Source ? " (source)" : " (stream)") << "\n";
    out << describeShow(show->model, show->file.stream.size());
    return 0;
}

}  // namespace tarnwick
