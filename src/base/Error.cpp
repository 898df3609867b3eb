/*
 * Turns error kinds into their catalogue name and description, and renders a whole error with its
 * place first.
 */
#include "base/Error.h"

namespace tarnwick {

namespace {

struct KindEntry {
    std::string_view name;
    std::string_view description;
};

// Built from the same kind list as the enum, in the same order, so a kind's underlying value
// indexes its entry.
constexpr KindEntry KINDS[] = {
#define TARNWICK_ERROR_KIND_ENTRY(name, description) {#name, description},
    TARNWICK_ERROR_KINDS(TARNWICK_ERROR_KIND_ENTRY)
#undef TARNWICK_ERROR_KIND_ENTRY
};

}  // namespace

std::string_view errorKindName(ErrorKind kind) { return KINDS[size_t(kind)].name; }

std::string_view errorKindDescription(ErrorKind kind) { return KINDS[size_t(kind)].description; }

std::string describe(const Error& error) {
    const ErrorPlace& place = error.place;
    std::string text;
    // A text place stands alone: offset, operator and link target are left out, as in
    // "show.tws:3:7: message".
    if (place.line > 0) {
        text = place.file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": ";
        return text + error.message;
    }
    if (!place.file.empty()) text = place.file + ": ";
    if (place.offset) text += "byte " + std::to_string(*place.offset) + ": ";
    // Index 0 means no operator; an empty class reads "operator".
    if (place.operatorIndex != 0) {
        text += "in " + std::string(place.operatorClass.empty() ? "operator" : place.operatorClass) + " #" +
                std::to_string(place.operatorIndex) + " (record at byte " + std::to_string(place.recordOffset) + "): ";
    }
    if (error.kind == ErrorKind::BadLink) text += "link to table index " + std::to_string(place.linkTarget) + ", ";
    return text + error.message;
}

}  // namespace tarnwick
