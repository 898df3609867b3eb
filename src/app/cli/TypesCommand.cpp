/*
 * Parses the types command's arguments against its option table, then prints the help, the whole
 * operator reference, or one class's entry; an unknown class name goes to err with the nearest
 * known name, when one is found.
 */
#include "app/cli/TypesCommand.h"

#include "app/cli/CommandTables.h"
#include "authoring/OperatorReference.h"

#include <ostream>

namespace tarnwick {

int typesCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(TYPES_COMMAND, args);
    if (!parsed) return usageError(TYPES_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(TYPES_COMMAND);
        return 0;
    }
    if (!parsed->has("NAME")) {
        out << operatorReference();
        return 0;
    }
    const std::string& name = parsed->text("NAME");
    if (std::optional<std::string> entry = operatorEntry(name)) {
        out << *entry;
        return 0;
    }
    // An unknown class returns 1, kept apart from usageError's code so callers can tell the two
    // failures apart.
    err << "tarnwick: no operator class is called '" << name << "'";
    if (std::optional<std::string_view> near = nearestClassName(name)) err << " (did you mean " << *near << "?)";
    err << "\n";
    return 1;
}

}  // namespace tarnwick
