// Compiles any text as show source. It may be refused with an error naming
// its place; it may not crash, hang or exhaust memory. Image paths resolve in
// an empty folder, so only inline images are read.
#include "authoring/Compiler.h"

#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path nowhere = std::filesystem::temp_directory_path() / "tarnwick-fuzz-no-images";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto compiled = tarnwick::compileShowSource(text, "fuzz.tws", nowhere);
    if (!compiled && (compiled.error().place.line < 1 || compiled.error().message.empty())) __builtin_trap();
    return 0;
}
