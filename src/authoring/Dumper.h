// The text-format dumper: any valid project stream in, canonical show source
// out, such that compiling that source gives the stream back byte for byte.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"
#include "core/StreamReader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct DumpOptions {
    // With a prefix, each 8-bit RGB or RGBA image becomes a file
    // <prefix><n>.png that the source refers to; without one, and for
    // images in any other format, the PNG bytes go inline as base64.
    std::string imageFilePrefix;
};

struct DumpedImage {
    std::string fileName;
    std::vector<uint8_t> png;
};

struct Dump {
    std::string source;
    // The image files the source refers to, to be written next to it.
    std::vector<DumpedImage> images;
    // Every external mesh of the stream as OBJ text, in stream order, for an
    // author who wants the models as files again; the source keeps them as
    // mesh records either way.
    std::vector<std::string> models;
};

Expected<Dump, Error> dumpShowStream(std::span<const uint8_t> stream, const DumpOptions& options = {});

}  // namespace tarnwick
