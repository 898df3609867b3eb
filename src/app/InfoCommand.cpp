#include "app/InfoCommand.h"

#include "authoring/ShowFile.h"
#include "authoring/ShowInfo.h"

#include <ostream>

namespace tarnwick {

namespace {

constexpr const char* INFO_HELP =
    "usage: tarnwick info SHOW\n"
    "Tells what a show holds: its length, its operators by family, the tracks and\n"
    "clips with their times, the settings receivers and the embedded images and\n"
    "models with their sizes. SHOW is a compiled stream or a text source.\n";

}  // namespace

int infoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << INFO_HELP;
        return 0;
    }
    if (args.size() != 1 || args[0].starts_with("-")) {
        err << "tarnwick: info needs one SHOW, a stream or a source\n" << INFO_HELP;
        return 2;
    }
    auto show = readDecodedShow(args[0]);
    if (!show) {
        err << "tarnwick: " << show.error() << "\n";
        return 1;
    }
    out << "show: " << args[0] << (show->file.format == ShowFormat::Source ? " (source)" : " (stream)") << "\n";
    out << describeShow(show->model, show->file.stream.size());
    return 0;
}

}  // namespace tarnwick
