/*
 * Joins a SourceError's fields into the one line that describe returns.
 */
#include "authoring/SourceError.h"

namespace tarnwick {

std::string describe(const SourceError& error) {
    return error.file + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
}

}  // namespace tarnwick
