// StreamReader: bounds-checked reading of the project stream's primitive
// encodings (int32, u32, tag byte, 3-byte fixed) at a moving cursor.
#pragma once

#include "base/Error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

class Project;

// Decodes the stream's 3-byte fixed point: a little-endian signed 24-bit
// integer in units of 1/1024.
float decodeFixed(const uint8_t bytes[3]);

// The stream is authored data that may be damaged, so every read is checked.
// The first failure is kept (offset and reason); after it every read returns
// zero and the cursor stops, so loaders can run to their natural end and the
// caller reports the one error that matters.
class StreamReader {
public:
    // project is the one the loaded operators join: operators that receive
    // the show time register with it while they load. Null when the bytes are
    // read for something else than a show.
    explicit StreamReader(std::span<const uint8_t> bytes, Project* project = nullptr)
        : bytes_(bytes), project_(project) {}

    Project* project() const { return project_; }

    uint8_t readByte();
    int32_t readInt32();
    uint32_t readUInt32();
    float readFixed();
    // A view of the next n bytes, or an empty span (and a failure) when
    // fewer remain.
    std::span<const uint8_t> readBytes(size_t n, const char* what);
    // An element count that must be non-negative and whose elements (at least
    // minBytesEach bytes each) must fit in what is left of the stream; this
    // keeps a corrupt count from driving a loop or an allocation.
    int32_t readCount(const char* what, size_t minBytesEach);

    size_t offset() const { return cursor_; }
    size_t size() const { return bytes_.size(); }
    size_t remaining() const { return bytes_.size() - cursor_; }
    void seek(size_t offset);
    std::span<const uint8_t> bytes() const { return bytes_; }

    bool failed() const { return failed_; }
    const Error& error() const { return error_; }
    void fail(std::string message, ErrorKind kind = ErrorKind::BadValue) { failAt(cursor_, std::move(message), kind); }
    void failAt(size_t offset, std::string message, ErrorKind kind = ErrorKind::BadValue);
    // Records a complete error, unless one is already kept. Its offset is
    // the cursor's when it names none.
    void fail(Error error);
    // Names the operator whose record the kept error lies in, unless the
    // error names one already.
    void attributeTo(int32_t operatorIndex, std::string_view operatorClass, size_t recordOffset);

private:
    const uint8_t* take(size_t n, const char* what);

    std::span<const uint8_t> bytes_;
    Project* project_;
    size_t cursor_ = 0;
    bool failed_ = false;
    Error error_;
};

}  // namespace tarnwick
