#include "authoring/ShowFile.h"

#include "authoring/Compiler.h"
#include "authoring/ShowDecoder.h"
#include "authoring/SourceParser.h"
#include "base/FileBytes.h"

#include <algorithm>
#include <string_view>

namespace tarnwick {

bool looksLikeShowSource(std::span<const uint8_t> bytes) {
    return std::find(bytes.begin(), bytes.end(), uint8_t(0)) == bytes.end();
}

Expected<ShowFile, std::string> readShowFile(const std::filesystem::path& path) {
    auto bytes = readFileBytes(path);
    if (!bytes) return unexpected(path.string() + ": " + bytes.error().message);
    ShowFile show;
    if (!looksLikeShowSource(*bytes)) {
        auto decoded = decodeShowStream(*bytes);
        if (!decoded) return unexpected(path.string() + ": " + describe(decoded.error()));
        show.model = std::move(*decoded);
        show.stream = std::move(*bytes);
        return show;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto compiled = compileShowSource(text, path.string(), path.parent_path());
    if (!compiled) return unexpected(describe(compiled.error()));
    auto parsed = parseShowSource(text, path.string(), path.parent_path());
    if (!parsed) return unexpected(describe(parsed.error()));
    show.model = std::move(*parsed);
    show.stream = std::move(*compiled);
    show.fromSource = true;
    return show;
}

}  // namespace tarnwick
