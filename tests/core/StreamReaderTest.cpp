// Tests of the bounds-checked stream reader: the exact decoding of the
// primitive encodings and the sticky, located failure on truncated data.
#include "core/StreamReader.h"

#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tarnwick {
namespace {

// Three little-endian bytes form a signed 24-bit count of 1/1024 steps: 0x040000 is 262144 steps,
// or 256, and 0xFFFA00 is -1536 steps, or -1.5, so the range runs from -8192 up to 8192 less one
// step. decodeFixed and readFixed must agree, and the reader moves exactly three bytes.
TEST(Fixed, DecodesExactly) {
    struct Case {
        const char* name;
        uint8_t bytes[3];
        float expected;
    };
    const Case cases[] = {
        {"256", {0x00, 0x00, 0x04}, 256.0f},
        {"one", {0x00, 0x04, 0x00}, 1.0f},
        {"one step", {0x01, 0x00, 0x00}, 0.0009765625f},
        {"minus one step", {0xFF, 0xFF, 0xFF}, -0.0009765625f},
        {"minus one and a half", {0x00, 0xFA, 0xFF}, -1.5f},
        {"most negative", {0x00, 0x00, 0x80}, -8192.0f},
        {"most positive", {0xFF, 0xFF, 0x7F}, 8191.9990234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeFixed(c.bytes), c.expected);
        StreamReader stream(std::span<const uint8_t>(c.bytes, 3));
        EXPECT_EQ(stream.readFixed(), c.expected);
        EXPECT_EQ(stream.offset(), 3u);
        EXPECT_FALSE(stream.failed());
    }
}

// 0xFE FF FF FF reads back as -2, so readInt32 is signed; the next four bytes read as a u32 in the
// same byte order, and readBytes hands back the last two as a span, leaving nothing.
TEST(StreamReader, ReadsLittleEndianIntegersAndBytesInOrder) {
    const std::vector<uint8_t> bytes = {0xF8, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
                                        0x10, 0x20, 0xFF, 0x80, 0x02, 0xAA, 0xBB};
    StreamReader stream(bytes);
    EXPECT_EQ(stream.readInt32(), 248);
    EXPECT_EQ(stream.readInt32(), -2);
    EXPECT_EQ(stream.readUInt32(), 0x80FF2010u);
    EXPECT_EQ(stream.readByte(), 2);
    std::span<const uint8_t> rest = stream.readBytes(2, "a test block");
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0], 0xAA);
    EXPECT_EQ(rest[1], 0xBB);
    EXPECT_EQ(stream.remaining(), 0u);
    EXPECT_FALSE(stream.failed());
}

// A read that does not fit fails where it began and consumes nothing; the
// reader then answers zero and stays put, so a loader can run to its end.
TEST(StreamReader, TruncatedReadFailsAtItsOffsetAndLaterReadsAnswerZero) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t prefix;  // bytes read successfully before the failing read
        void (*failingRead)(StreamReader&);
    };
    const Case cases[] = {
        {"int32 with three bytes left", {1, 2, 3, 4, 5, 6, 7}, 4, [](StreamReader& s) { s.readInt32(); }},
        {"u32 with nothing left", {1, 2, 3, 4}, 4, [](StreamReader& s) { s.readUInt32(); }},
        {"fixed with two bytes left", {1, 2, 3, 4, 5, 6}, 4, [](StreamReader& s) { s.readFixed(); }},
        {"byte with nothing left", {1, 2, 3, 4}, 4, [](StreamReader& s) { s.readByte(); }},
        {"block longer than the rest", {1, 2, 3, 4, 5, 6}, 4, [](StreamReader& s) { s.readBytes(3, "a block"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamReader stream(c.bytes);
        // The first int32 always fits, so every failing read starts at offset 4.
        stream.readInt32();
        ASSERT_EQ(stream.offset(), c.prefix);
        c.failingRead(stream);
        ASSERT_TRUE(stream.failed());
        EXPECT_EQ(stream.error().place.offset, c.prefix);
        EXPECT_EQ(stream.error().kind, ErrorKind::Truncated);
        EXPECT_EQ(stream.offset(), c.prefix);

        // Even data that would fit is no longer read.
        stream.seek(0);
        EXPECT_EQ(stream.readInt32(), 0);
        EXPECT_EQ(stream.readUInt32(), 0u);
        EXPECT_EQ(stream.readFixed(), 0.0f);
        EXPECT_EQ(stream.readByte(), 0);
        EXPECT_TRUE(stream.readBytes(1, "a byte").empty());
        EXPECT_EQ(stream.readCount("a count", 1), 0);
        EXPECT_EQ(stream.error().place.offset, c.prefix);
    }
}

TEST(StreamReader, KeepsTheFirstFailure) {
    const std::vector<uint8_t> bytes = {1, 2};
    StreamReader stream(bytes);
    stream.readByte();
    // fail records the current offset, 1 after the single byte read; the later failAt, with its
    // own offset and kind, is ignored.
    stream.fail("first problem", ErrorKind::BadValue);
    stream.failAt(0, "second problem", ErrorKind::BadCount);
    EXPECT_EQ(stream.error().place.offset, 1u);
    EXPECT_EQ(stream.error().kind, ErrorKind::BadValue);
    EXPECT_EQ(stream.error().message, "first problem");
}

// A count fails when negative or when count * minBytesEach exceeds the bytes after it: 2 * 15 = 30
// fits in 30, 3 * 15 = 45 does not fit in 44, and INT32_MAX does not fit in 8; minBytesEach 0 puts
// no bound on it.
TEST(StreamReader, CountMustBeNonNegativeAndFitInTheRest) {
    struct Case {
        const char* name;
        int32_t count;
        size_t bytesAfter;
        size_t minBytesEach;
        int32_t expected;  // -1: the read fails
    };
    const Case cases[] = {
        {"zero", 0, 0, 15, 0},
        {"exactly fits", 2, 30, 15, 2},
        {"one element too many", 3, 44, 15, -1},
        {"negative", -1, 100, 1, -1},
        {"huge", INT32_MAX, 8, 1, -1},
        {"no size bound", 1000, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StreamBytes bytes;
        // The leading byte puts the count at offset 1, so a success ends at 1 + 4 = 5.
        bytes.byte(0x77).int32(c.count);
        bytes.bytes.resize(bytes.bytes.size() + c.bytesAfter);
        StreamReader stream(bytes.span());
        stream.readByte();
        int32_t count = stream.readCount("element count", c.minBytesEach);
        if (c.expected < 0) {
            EXPECT_EQ(count, 0);
            ASSERT_TRUE(stream.failed());
            // The failure points at the count, not past it.
            EXPECT_EQ(stream.error().place.offset, 1u);
            EXPECT_EQ(stream.error().kind, ErrorKind::BadCount);
        } else {
            EXPECT_EQ(count, c.expected);
            EXPECT_FALSE(stream.failed());
            EXPECT_EQ(stream.offset(), 5u);
        }
    }
}

TEST(StreamReader, SeekBeyondTheEndFails) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    StreamReader stream(bytes);
    // Seeking to the very end is allowed and leaves nothing to read; one byte past it fails and
    // the offset stays at 3.
    stream.seek(3);
    EXPECT_FALSE(stream.failed());
    EXPECT_EQ(stream.remaining(), 0u);
    stream.seek(4);
    EXPECT_TRUE(stream.failed());
    EXPECT_EQ(stream.offset(), 3u);
}

}  // namespace
}  // namespace tarnwick
