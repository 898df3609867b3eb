// ShowWriter: turns a ShowModel into project stream bytes, resolving operator
// names to table indices and remembering which source construct wrote which
// bytes, so that a reader error can be traced back to the source.
#pragma once

#include "base/Expected.h"

#include "authoring/ShowModel.h"
#include "base/Error.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

struct WrittenStream {
    std::vector<uint8_t> bytes;
    // (offset, position): the construct at position wrote the bytes from
    // offset up to the next mark. In offset order.
    std::vector<std::pair<size_t, SourcePos>> marks;
    size_t mainStart = 0;
    // The operators of each section by table index; entry 0 is unused.
    std::vector<const OperatorNode*> loaderOperators;
    std::vector<const OperatorNode*> mainOperators;

    // The position of the construct that wrote the byte at offset.
    SourcePos positionOf(size_t offset) const;
};

// Fails on a duplicate name within a section or a name that no operator of
// the section has.
Expected<WrittenStream, Error> writeShowStream(const ShowModel& show, const std::string& fileName);

}  // namespace tarnwick
