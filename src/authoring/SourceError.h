// SourceError: what went wrong in a show source and where, the error value
// that the text-format compiler hands back instead of a stream.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

struct SourceError {
    std::string file;
    // 1-based; column counts characters, not bytes.
    int32_t line = 0;
    int32_t column = 0;
    std::string message;
};

// "file:line:column: message", the form compilers and editors understand.
std::string describe(const SourceError& error);

}  // namespace tarnwick
