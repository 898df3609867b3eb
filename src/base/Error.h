// Error: the one error value of the program. Every failure caused by outside
// input (a command line, a file, a stream, a source, a device) is an Error:
// a kind from the catalogue below, the place it was found and the reason.
#pragma once

#include "base/Expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwick {

// Every kind of error, with what it means. Tests and callers decide by kind
// and place; the message is for the user.
#define TARNWICK_ERROR_KINDS(X)                                                                           \
    /* The command line */                                                                                \
    X(UnknownCommand, "a command the program does not have")                                              \
    X(UnknownOption, "an option the command does not take, or an argument too many")                      \
    X(MissingValue, "an option given without its value")                                                  \
    X(BadOptionValue, "an option's value of the wrong kind or out of its range")                          \
    X(BadUsage, "options that do not go together, or one the command needs is missing")                   \
    /* Files */                                                                                           \
    X(FileMissing, "a file that does not exist")                                                          \
    X(FileUnreadable, "a file that exists but cannot be read: permissions, an I/O error")                 \
    X(NotAFile, "a directory, a pipe or a device where a regular file is wanted")                         \
    X(FileTooLarge, "a file larger than anything the program reads may be")                               \
    X(FileChanged, "a file whose size changed while it was read")                                         \
    X(FileUnwritable, "a file that cannot be created or written: permissions, a full disk, I/O")          \
    /* Show streams */                                                                                    \
    X(Truncated, "the stream ends inside a value")                                                        \
    X(BadCount, "a count that is negative or whose elements cannot fit in what is left")                  \
    X(UnknownType, "an operator type id the factory does not know")                                       \
    X(TooManyOperators, "more operators in one section than its table holds")                             \
    X(BadIndex, "a table index (of a link, clip or settings receiver) that names no operator")            \
    X(BadLink, "a parameter linked to an operator that does not exist or is of the wrong kind")           \
    X(BadPosition, "an extra link's insert position outside the consumer's inputs")                       \
    X(BadReceiver, "a settings receiver that is not a float node")                                        \
    X(BadGraph, "a cycle, nesting too deep, or a change that fans out into too many invalidations")       \
    X(TrailingBytes, "bytes after the end of the show")                                                   \
    X(BadValue, "an operator's own data is invalid: a size out of range, a mesh index past its array")    \
    /* Texts: show sources and music scores */                                                            \
    X(BadToken, "characters that make no token: an unclosed string, a stray symbol")                      \
    X(BadSyntax, "text that does not follow the format: an unknown word, a missing brace, a bad number")  \
    X(BadName, "an operator name given twice, or a reference to a name no operator has")                  \
    X(Warning, "legal but surely not meant: an input the operator ignores, keys out of order")            \
    /* Media */                                                                                           \
    X(BadImage, "an image that does not decode or encode, or of a size out of range")                     \
    X(BadModel, "an OBJ model that does not parse or holds nothing to import")                            \
    X(BadAudio, "music that is not Ogg Vorbis, is damaged or cut short, or a format the encoder refuses") \
    X(EncoderFailed, "the video encoder (the ffmpeg program) is missing, refused its input or failed")    \
    X(BadPart, "video parts that do not join: a gap, an overlap, another size, rate or range, no part")   \
    /* Devices */                                                                                         \
    X(NoDisplay, "no display server (or EGL platform) to open a window or an off-screen context on")      \
    X(NoContext, "a display, but no OpenGL context or library of the kind needed")                        \
    X(BadWindowSize, "a window size that is not positive or more than the driver can draw")               \
    X(NoAudioDevice, "the music is fine but there is no audio output to play it on")                      \
    /* Not a failure: the user asked to quit (Escape, closing the window) before the work ended */        \
    X(QuitRequested, "the user quit before the work ended; nothing to report")

enum class ErrorKind {
#define TARNWICK_ERROR_KIND_ENUM(name, description) name,
    TARNWICK_ERROR_KINDS(TARNWICK_ERROR_KIND_ENUM)
#undef TARNWICK_ERROR_KIND_ENUM
};

// "BadLink" and the like, for tests and diagnostics.
std::string_view errorKindName(ErrorKind kind);
// The one-line description of the catalogue.
std::string_view errorKindDescription(ErrorKind kind);

// Where an error was found, in the terms of what was read. Fields that do
// not apply stay at their defaults.
struct ErrorPlace {
    // The file concerned; empty for the built-in show or a command line.
    std::string file{};
    // In a text: 1-based line and column (the column counts characters).
    int32_t line = 0;
    int32_t column = 0;
    // In a binary file (a show stream): the byte offset.
    std::optional<size_t> offset{};
    // The stream operator concerned: its table index in its section (0 when
    // none is), class and the offset of its record.
    int32_t operatorIndex = 0;
    std::string_view operatorClass{};
    size_t recordOffset = 0;
    // The table index a broken link names.
    int32_t linkTarget = 0;
    // The command-line option concerned ("--fps"), or the command; the
    // message names it too, so describe leaves it out.
    std::string option{};

    static ErrorPlace inFile(std::string file) {
        ErrorPlace place;
        place.file = std::move(file);
        return place;
    }
    static ErrorPlace inText(std::string file, int32_t line, int32_t column) {
        ErrorPlace place = inFile(std::move(file));
        place.line = line;
        place.column = column;
        return place;
    }
    static ErrorPlace atOption(std::string option) {
        ErrorPlace place;
        place.option = std::move(option);
        return place;
    }
};

struct Error {
    ErrorKind kind = ErrorKind::BadValue;
    ErrorPlace place{};
    // The reason, without the place, so that a caller can name the place in
    // its own terms (the player by byte and table index, the compiler by
    // line and operator name).
    std::string message;
};

// The whole error, the place first: "show.tws:3:7: message", "show.bin:
// byte 120: in Sinus #3 (record at byte 96): link to table index 9, which
// holds no operator", "song.ogg: message". A text place (line and column)
// stands for the whole place: whoever found the line named the operator in
// the message in the text's own terms.
std::string describe(const Error& error);

// The failure of an Expected<T, Error>, for a return statement.
inline Unexpected<Error> unexpectedError(ErrorKind kind, std::string message, ErrorPlace place = {}) {
    return unexpected(Error{kind, std::move(place), std::move(message)});
}

}  // namespace tarnwick
