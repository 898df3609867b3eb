// ExportPart: one of N consecutive pieces of an export's frame range, drawn
// by a process of its own (on this machine or another) and joined later
// without re-encoding. A part file carries a stamp saying which frames of
// which range it holds, so a join can prove the pieces meet.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Part index (1-based) of count.
struct PartNumber {
    int32_t index = 1;
    int32_t count = 1;
};

// More parts than this would not meet a frame each in any show.
inline constexpr int32_t MAX_PARTS = 100'000;

// "K/N" with 1 <= K <= N <= MAX_PARTS; a BadOptionValue at --part otherwise.
Expected<PartNumber, Error> parsePartNumber(std::string_view text);

// Frames [first, first + count) of a range.
struct FrameSpan {
    size_t first = 0;
    size_t count = 0;
    size_t end() const { return first + count; }
};

// The frames of part of a range of total frames: consecutive, the parts
// together cover the range once, and their sizes differ by one frame at
// most. Empty when there are fewer frames than parts.
FrameSpan partFrames(size_t total, PartNumber part);

// What a part file says of itself.
struct PartStamp {
    PartNumber part;
    FrameSpan frames;
    // Frames of the whole range, its frame rate and start in show seconds.
    size_t rangeFrames = 0;
    int32_t fps = 0;
    double from = 0;
    int32_t crf = 0;
};

// "tarnwick export part 2/3: frames [84, 168) of 250 at 25 fps from
// 10.000000 s, crf 18", written as the video's comment.
std::string stampText(const PartStamp& stamp);
// The stamp back from its text; nothing when the text is no stamp.
std::optional<PartStamp> readStamp(const std::string& text);

}  // namespace tarnwick
