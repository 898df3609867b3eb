/*
 * Fills a GlFunctions table by asking a lookup function for each listed name and keeps the names
 * that came back null. It also matches whole words in a space-separated extension string.
 */
#include "platform/gl/GlFunctions.h"

namespace tarnwick {

namespace {

template <typename Function>
void resolve(Function& entry, std::string_view name, GlProcLookup lookup, std::vector<std::string_view>& unresolved) {
    // name always comes from a string literal built by the load macros, so data() ends in a null
    // character as lookup needs.
    entry = reinterpret_cast<Function>(lookup(name.data()));
    // The view points into a literal, so the recorded name stays valid for the whole run.
    if (!entry) unresolved.push_back(name);
}

}  // namespace

std::vector<std::string_view> GlFunctions::load(GlProcLookup lookup, GlProcLookup gluLookup) {
    std::vector<std::string_view> unresolved;
// Each entry's symbol is its table name with a prefix, for example Clear is looked up as
// "glClear".
#define TARNWICK_GL_LOAD(name, ret, args) resolve(name, "gl" #name, lookup, unresolved);
#define TARNWICK_GLU_LOAD(name, ret, args) resolve(name, "glu" #name, gluLookup, unresolved);
    // GL entries are resolved before GLU ones, so unresolved follows table order.
    TARNWICK_GL_FUNCTIONS(TARNWICK_GL_LOAD)
    TARNWICK_GLU_FUNCTIONS(TARNWICK_GLU_LOAD)
#undef TARNWICK_GLU_LOAD
#undef TARNWICK_GL_LOAD
    return unresolved;
}

bool extensionListContains(std::string_view extensions, std::string_view name) {
    // Words are separated by one or more spaces.
    while (!extensions.empty()) {
        size_t end = extensions.find(' ');
        std::string_view word = extensions.substr(0, end);
        // Runs of spaces yield empty words. The empty-name check stops an empty name from matching
        // one of them.
        if (!name.empty() && word == name) return true;
        if (end == std::string_view::npos) break;
        // Example: "A  B" gives "A", then "" and then "B". A trailing space leaves an empty view,
        // which ends the loop.
        extensions.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace tarnwick
