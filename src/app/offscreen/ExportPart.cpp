/*
 * Parses --part K/N, splits a range's frames among N parts, and turns a part's stamp into text and
 * back. stampText and readStamp share one format, so a stamp read back gives the fields that were
 * written; readStamp also refuses empty spans, spans past the range and rates below one.
 */
#include "app/offscreen/ExportPart.h"

#include <charconv>
#include <cstdio>

namespace tarnwick {

namespace {

constexpr const char* STAMP_FORMAT = "tarnwick export part %d/%d: frames [%zu, %zu) of %zu at %d fps from %lf s, crf %d";

// from_chars takes no '+' and no spaces, and the whole text must be a number in int32_t range, so
// "2x" fails.
bool wholeNumber(std::string_view text, int32_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

Expected<PartNumber, Error> parsePartNumber(std::string_view text) {
    auto refuse = [&](const std::string& why) {
        return unexpectedError(ErrorKind::BadOptionValue, "--part takes K/N, " + why + ", not '" + std::string(text) + "'",
                               ErrorPlace::atOption("--part"));
    };
    size_t slash = text.find('/');
    PartNumber part;
    if (slash == std::string_view::npos || !wholeNumber(text.substr(0, slash), part.index) ||
        !wholeNumber(text.substr(slash + 1), part.count)) {
        return refuse("part K of N parts (2/8)");
    }
    if (part.count < 1 || part.count > MAX_PARTS) return refuse("N from 1 to " + std::to_string(MAX_PARTS));
    if (part.index < 1 || part.index > part.count) return refuse("K from 1 to N");
    return part;
}

FrameSpan partFrames(size_t total, PartNumber part) {
    const auto count = size_t(part.count);
    // first is floor(total * (index - 1) / count) and end is the same for index, computed as
    // quotient and remainder so that no product overflows: 250 frames in 3 parts give [0, 83),
    // [83, 166), [166, 250).
    const size_t first = total / count * size_t(part.index - 1) + total % count * size_t(part.index - 1) / count;
    const size_t end = total / count * size_t(part.index) + total % count * size_t(part.index) / count;
    return {first, end - first};
}

std::string stampText(const PartStamp& stamp) {
    char text[256];
    std::snprintf(text, sizeof text, STAMP_FORMAT, stamp.part.index, stamp.part.count, stamp.frames.first,
                  stamp.frames.end(), stamp.rangeFrames, stamp.fps, stamp.from, stamp.crf);
    return text;
}

std::optional<PartStamp> readStamp(const std::string& text) {
    PartStamp stamp;
    size_t end = 0;
    int consumed = -1;
    // %n counts what was read, so text after a stamp makes it no stamp.
    const std::string format = std::string(STAMP_FORMAT) + "%n";
    int fields = std::sscanf(text.c_str(), format.c_str(), &stamp.part.index, &stamp.part.count, &stamp.frames.first,
                             &end, &stamp.rangeFrames, &stamp.fps, &stamp.from, &stamp.crf, &consumed);
    // %n does not count toward the 8 fields, and consumed stays -1 when matching stops early.
    if (fields != 8 || consumed != int(text.size()) || end <= stamp.frames.first || end > stamp.rangeFrames ||
        stamp.fps < 1) {
        return std::nullopt;
    }
    stamp.frames.count = end - stamp.frames.first;
    return stamp;
}

}  // namespace tarnwick
