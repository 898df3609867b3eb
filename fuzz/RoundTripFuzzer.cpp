// Every stream the reader accepts dumps to source, and that source compiles
// back to the very same bytes.
#include "authoring/Compiler.h"
#include "authoring/Dumper.h"
#include "authoring/StreamValidation.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnwick;
    std::span<const uint8_t> stream(data, size);
    if (!validateStream(stream)) return 0;
    auto dumped = dumpShowStream(stream);
    if (!dumped) {
        std::fprintf(stderr, "an accepted stream does not dump: %s\n", describe(dumped.error()).c_str());
        std::abort();
    }
    auto compiled = compileShowSource(dumped->source, "dumped.tws", ".");
    if (!compiled) {
        std::fprintf(stderr, "the dump does not compile: %s\n%s\n", describe(compiled.error()).c_str(),
                     dumped->source.c_str());
        std::abort();
    }
    if (*compiled != std::vector<uint8_t>(stream.begin(), stream.end())) {
        std::fprintf(stderr, "the dump compiles to other bytes:\n%s\n", dumped->source.c_str());
        std::abort();
    }
    return 0;
}
