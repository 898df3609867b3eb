// Any bytes as an image file to embed: refused with a reason, or prepared
// into a PNG the player shows and whose length the stream format finds.
#include "authoring/PngEmbedding.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnwick;
    auto prepared = prepareImageFile(std::span(data, size));
    if (!prepared) return 0;
    if (!isPlayablePng(*prepared) || embeddedPngLength(*prepared) != prepared->size()) std::abort();
    // A prepared image is kept as it is when prepared again.
    auto again = prepareImageFile(*prepared);
    if (!again || *again != *prepared) std::abort();
    return 0;
}
