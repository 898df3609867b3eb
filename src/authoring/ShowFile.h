// ShowFile: a show given as a file, either a compiled stream or a text
// source, told apart by content and not by name; a source is compiled in
// memory, so every command that takes a show takes both.
#pragma once

#include "authoring/ShowModel.h"
#include "base/Error.h"
#include "base/Expected.h"
#include "core/StreamReader.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

enum class ShowFormat {
    Stream,
    Source,
};

// A stream starts with two little-endian 32-bit fields (the loader mark or
// the main section's length, then a count of operators below 10000), so its
// first 8 bytes hold a zero byte; a source starts with text (UTF-8 without
// control bytes), whatever a comment further on holds. UTF-16 text counts as
// a source, so that the compiler can say what it is; anything else is read
// as a stream, whose reader says what is wrong.
inline constexpr size_t STREAM_HEAD_BYTES = 8;
ShowFormat detectShowFormat(std::span<const uint8_t> bytes);

struct ShowFile {
    ShowFormat format = ShowFormat::Stream;
    // For a source, what it compiled to; a stream is not checked here (the
    // player's reader checks it as it loads).
    std::vector<uint8_t> stream;
};

// The error names the file, and for a source the line and column. files,
// when given, receives what was read or tried, success or not: the file
// itself first, then for a source every file it names (includes, images,
// ...), so a watcher knows all that the show was made from.
Expected<ShowFile, Error> readShowFile(const std::filesystem::path& path,
                                       std::vector<std::filesystem::path>* files = nullptr);

// A stream error the player's reader gave, placed in the file name: for a
// file that was taken as a stream because it is not text, the message adds a
// second line that says so, since a show source may have been meant.
Error inShowFile(Error error, const std::string& name, ShowFormat format);

// The clips of a show file that start at or after the end of its music
// (musicSeconds long), as warnings; a source's name their lines. The file
// is read again for them, and one that no longer reads gives none: reading
// it for the show reports that.
std::vector<Error> clipsPastMusic(const std::filesystem::path& path, const ShowFile& file, double musicSeconds);

// A show file with its records, for commands that describe or export a show
// rather than play it: the records carry the decoder's names for a source as
// for its stream, so both describe alike.
struct DecodedShow {
    ShowFile file;
    ShowModel model;
};

// Errors name the file and, for a source, line and column.
Expected<DecodedShow, Error> readDecodedShow(const std::filesystem::path& path);

}  // namespace tarnwick
