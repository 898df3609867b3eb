/*
 * Implements the reader's checked primitives. Every read goes through take, which refuses once a
 * failure is kept or when too few bytes remain; callers then get zero or an empty span, and the
 * cursor stays put. Only the first error is kept, and attributeTo adds the operator's place to it
 * afterwards.
 */
#include "core/StreamReader.h"

namespace tarnwick {

float decodeFixed(const uint8_t bytes[3]) {
    int32_t raw = int32_t(bytes[0]) | (int32_t(bytes[1]) << 8) | (int32_t(bytes[2]) << 16);
    // Sign extension of the 24-bit value: bytes FF FF FF give 0xFFFFFF, minus 0x1000000 is -1, so
    // -1/1024. Bytes 00 04 00 give 1024, which is 1.0.
    if (raw & 0x800000) raw -= 0x1000000;
    return float(raw) / 1024.0f;
}

const uint8_t* StreamReader::take(size_t n, const char* what) {
    if (failed_) return nullptr;
    // Comparing against remaining(), not cursor_ + n, means no sum can overflow, whatever n is.
    if (n > remaining()) {
        fail(std::string("stream ends inside ") + what + " (" + std::to_string(n) + " bytes needed, " +
                 std::to_string(remaining()) + " left)",
             ErrorKind::Truncated);
        return nullptr;
    }
    const uint8_t* at = bytes_.data() + cursor_;
    cursor_ += n;
    return at;
}

uint8_t StreamReader::readByte() {
    const uint8_t* at = take(1, "a tag byte");
    return at ? at[0] : 0;
}

uint32_t StreamReader::readUInt32() {
    const uint8_t* at = take(4, "a 32-bit value");
    if (!at) return 0;
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

int32_t StreamReader::readInt32() { return static_cast<int32_t>(readUInt32()); }

float StreamReader::readFixed() {
    const uint8_t* at = take(3, "a fixed-point value");
    return at ? decodeFixed(at) : 0.0f;
}

std::span<const uint8_t> StreamReader::readBytes(size_t n, const char* what) {
    const uint8_t* at = take(n, what);
    return at ? std::span<const uint8_t>(at, n) : std::span<const uint8_t>();
}

int32_t StreamReader::readCount(const char* what, size_t minBytesEach) {
    // Saved before the read, so a bad count is reported at its own first byte rather than after
    // its four bytes.
    size_t at = cursor_;
    int32_t count = readInt32();
    if (failed_) return 0;
    if (count < 0) {
        failAt(at, std::string("negative ") + what + " " + std::to_string(count), ErrorKind::BadCount);
        return 0;
    }
    // Dividing, instead of multiplying count by minBytesEach, cannot overflow. With 10 bytes left
    // and 4 bytes each, any count above 2 fails. A minBytesEach of zero skips this check.
    if (minBytesEach > 0 && size_t(count) > remaining() / minBytesEach) {
        failAt(at,
               std::string(what) + " " + std::to_string(count) + " does not fit in the " + std::to_string(remaining()) +
                   " bytes left",
               ErrorKind::BadCount);
        return 0;
    }
    return count;
}

void StreamReader::seek(size_t offset) {
    if (offset > bytes_.size()) {
        fail("seek past the end of the stream", ErrorKind::Truncated);
        return;
    }
    cursor_ = offset;
}

void StreamReader::failAt(size_t offset, std::string message, ErrorKind kind) {
    Error error;
    error.kind = kind;
    error.place.offset = offset;
    error.message = std::move(message);
    fail(std::move(error));
}

void StreamReader::fail(Error error) {
    if (failed_) return;
    failed_ = true;
    // An offset of zero counts as none here, so an error placed at the very start takes the
    // cursor's offset instead.
    if (!error.place.offset) error.place.offset = cursor_;
    error_ = std::move(error);
}

void StreamReader::attributeTo(int32_t operatorIndex, std::string_view operatorClass, size_t recordOffset) {
    // An operatorIndex of zero marks an error not yet attributed, so the first call after the
    // failure names the operator and later calls change nothing.
    if (!failed_ || error_.place.operatorIndex != 0) return;
    error_.place.operatorIndex = operatorIndex;
    error_.place.operatorClass = operatorClass;
    error_.place.recordOffset = recordOffset;
}

}  // namespace tarnwick
