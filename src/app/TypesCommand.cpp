/*
 * Carries out "tarnwick types". With no words it prints the whole operator reference, and with one
 * class name it prints only that class's entry. An unknown name gets an error that adds the
 * nearest known class name when there is one. The exit code is 0 on success, 1 for an unknown
 * class and 2 for an unusable line.
 */
#include "app/TypesCommand.h"

#include "authoring/OperatorReference.h"

#include <ostream>

namespace tarnwick {

namespace {

constexpr const char* TYPES_HELP =
    "usage: tarnwick types [NAME]\n"
    "Prints every operator class a show may use, with its id, family, inputs and\n"
    "parameters (kind, default, meaning, units, allowed values), or only class NAME.\n"
    "docs/operators.md holds the same text.\n";

}  // namespace

int typesCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << TYPES_HELP;
        return 0;
    }
    if (args.empty()) {
        out << operatorReference();
        return 0;
    }
    // Any word starting with "-" other than a lone --help is refused rather than looked up as a
    // class name.
    if (args.size() > 1 || args[0].starts_with("-")) {
        err << "tarnwick: types takes at most one class name\n" << TYPES_HELP;
        return 2;
    }
    if (std::optional<std::string> entry = operatorEntry(args[0])) {
        out << *entry;
        return 0;
    }
    err << "tarnwick: no operator class is called '" << args[0] << "'";
    if (std::optional<std::string_view> near = nearestClassName(args[0])) err << " (did you mean " << *near << "?)";
    err << "\n";
    return 1;
}

}  // namespace tarnwick
