// EmbedShow: compiles a show source and writes it as a C++ source file
// defining embeddedShow(), so the player carries a show of its own.
// Usage: EmbedShow SOURCE.tws OUTPUT.cpp
#include "authoring/Compiler.h"
#include "base/FileBytes.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    // Exit code 2 marks wrong usage; every later failure returns 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.tws OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    std::filesystem::path sourcePath = argv[1];
    auto source = tarnwick::readFileBytes(sourcePath);
    if (!source) {
        std::fprintf(stderr, "%s\n", tarnwick::describe(source.error()).c_str());
        return 1;
    }
    // Views the file's bytes as text without copying them; `source` must outlive `text` and the
    // compile call.
    std::string_view text(reinterpret_cast<const char*>(source->data()), source->size());
    // The source's directory is passed along with its name and text.
    auto compiled = tarnwick::compileShowSource(text, sourcePath.string(), sourcePath.parent_path());
    if (!compiled) {
        std::fprintf(stderr, "%s\n", tarnwick::describe(compiled.error()).c_str());
        return 1;
    }

    std::ostringstream code;
    code << "// Generated from " << sourcePath.filename().string() << " at build time.\n"
         << "#include \"app/EmbeddedShow.h\"\n\n"
         << "namespace tarnwick {\n\nnamespace {\nconst uint8_t SHOW[] = {";
    for (size_t i = 0; i < compiled->size(); ++i) {
        // Each byte is printed as a decimal number, cast to int so it isn't written as a
        // character, with sixteen per line: bytes 0 and 16 each start a new indented line. The
        // final trailing comma is legal in a C++ array initialiser.
        code << (i % 16 == 0 ? "\n    " : " ") << int((*compiled)[i]) << ",";
    }
    code << "\n};\n}  // namespace\n\nstd::span<const uint8_t> embeddedShow() { return SHOW; }\n\n"
         << "}  // namespace tarnwick\n";
    // `trunc` replaces any earlier output.
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << code.str();
    // `flush` also fails when the file never opened or the write failed, so every such case is
    // reported here.
    if (!output.flush()) {
        std::fprintf(stderr, "%s: cannot write the file\n", argv[2]);
        return 1;
    }
    return 0;
}
