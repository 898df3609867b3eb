// SourceOutline: where the editable pieces of one source file stand in its
// bytes: each operator's block and parameters, each curve's kinds and keys,
// each clip's times. The edit model replaces these byte ranges and nothing
// else. One file is read on its own, since an included file is a whole
// piece; positions are the lexer's (line and column), so the outline's
// pieces are found from the parsed show's positions.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Bytes [begin, end) of a file's text.
struct TextSpan {
    size_t begin = 0;
    size_t end = 0;
};

// Line and column as the lexer counts them.
struct TextPlace {
    int32_t line = 0;
    int32_t column = 0;
    bool operator==(const TextPlace&) const = default;
};

struct OutlineKey {
    // From the time to the value or the closing parenthesis of tcb(...).
    TextSpan whole;
    TextSpan time;
    TextSpan value;
    // Empty (at the value's end) when not written.
    std::optional<TextSpan> tcb;
};

struct OutlineCurve {
    // The word curve.
    TextPlace place;
    TextSpan whole;
    // From the interpolation to the mapping after the last key.
    TextSpan kinds;
    TextSpan interpolation;
    TextSpan before;
    TextSpan after;
    // The braces around the keys, both included.
    TextSpan body;
    std::vector<OutlineKey> keys;
};

struct OutlineParameter {
    std::string name;
    TextSpan nameSpan;
    TextSpan value;
    // The curves of an animated value, one per component.
    std::vector<OutlineCurve> curves;
};

struct OutlineOperator {
    // The class name.
    TextPlace place;
    TextSpan open;
    TextSpan close;
    // The start of the first parameter or child, or of the closing brace.
    size_t firstItem = 0;
    std::vector<OutlineParameter> parameters;
};

struct OutlineClip {
    // The word clip.
    TextPlace place;
    TextSpan start;
    TextSpan end;
};

struct SourceOutline {
    // Every operator of the file, of either section, parents before
    // children.
    std::vector<OutlineOperator> operators;
    std::vector<OutlineClip> clips;
    // The tempo's number as written, when the file gives it.
    std::optional<std::string> tempo;

    const OutlineOperator* operatorAt(TextPlace place) const;
    const OutlineClip* clipAt(TextPlace place) const;
};

// The error names the line and column of what the outline did not expect;
// a file that compiles always has an outline.
Expected<SourceOutline, Error> outlineSource(std::string_view text);

// The line and column at which byte offset lies.
TextPlace placeOf(std::string_view text, size_t offset);

}  // namespace tarnwick
