/*
 * Tests loading an ExternalBitmap from a stream that holds a PNG. A small encoder in this file
 * builds each PNG byte by byte, with stored deflate blocks, a zlib checksum and chunk CRCs, so
 * every test knows the exact bytes and offsets. loadAfterPrefix places the PNG after a 3-byte
 * prefix and, optionally, before an int32 marker. It then reports whether the stream failed, where
 * the error was placed, where the cursor stopped and the marker it read. The cases check that
 * 8-bit RGB and RGBA decode, that other formats and budget refusals still leave the cursor just
 * past IEND, and that damaged or truncated files fail at the PNG's first byte and keep the red
 * default image.
 */
#include "bitmap/ExternalBitmap.h"

#include "base/MemoryBudget.h"
#include "bitmap/StoredBitmap.h"
#include "core/StreamReader.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::pixelsOf;
using test::StreamBytes;

// Opaque red, the content the operator starts with and keeps when a load does not replace it.
const Pixel RED{255, 0, 0, 255};

// A minimal PNG writer: chunks with their CRCs and the image data as stored
// (uncompressed) deflate blocks, so the expected bytes need no compressor.
uint32_t crc32(const std::vector<uint8_t>& bytes, size_t from) {
    // Bitwise CRC: the register starts at all ones and is inverted on return.
    uint32_t crc = 0xffffffffu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the constant
        // is XORed in only after a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    // Writes the most significant byte first; 2 becomes 00 00 00 02.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    // The length counts only the data, not the type or the CRC.
    appendBigEndian(out, uint32_t(data.size()));
    size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length field, so the bytes from typeStart
    // onward are copied out and checksummed.
    std::vector<uint8_t> covered(out.begin() + std::ptrdiff_t(typeStart), out.end());
    appendBigEndian(out, crc32(covered, 0));
}

std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out{0x78, 0x01};
    size_t at = 0;
    // A do-while, so empty input still gets one empty final block.
    do {
        // A stored block holds at most 65535 bytes. The 1024 x 512 RGB case has 1573376 filtered
        // bytes, which gives 24 full blocks and a last block of 536.
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + length == raw.size();
        // Block header: a final-block flag byte, then the length and its one's complement, each as
        // two bytes, low byte first.
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + length));
        at += length;
    } while (at < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    // Adler-32 of the uncompressed bytes, which zlib stores big-endian after the last block.
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian(out, (b << 16) | a);
    return out;
}

struct PngContents {
    uint32_t width;
    uint32_t height;
    uint8_t bitDepth;
    uint8_t colorType;  // 0 grey, 2 RGB, 6 RGBA
    std::vector<uint8_t> samples;  // rows of packed samples, without filter bytes
    // When set, a tEXt chunk is written between IDAT and IEND. A reader must skip it to reach
    // IEND.
    bool textAfterImage = false;
};

std::vector<uint8_t> encodePng(const PngContents& contents) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    appendBigEndian(header, contents.width);
    appendBigEndian(header, contents.height);
    // The three zero bytes after the colour type fill out IHDR's 13 data bytes.
    header.insert(header.end(), {contents.bitDepth, contents.colorType, 0, 0, 0});
    appendChunk(png, "IHDR", header);
    // Assumes every row has the same length. For rgba2x2 that is 16 / 2 = 8 bytes.
    size_t rowBytes = contents.samples.size() / contents.height;
    std::vector<uint8_t> filtered;
    for (uint32_t y = 0; y < contents.height; ++y) {
        // A filter byte of 0 starts each row, so the rows are stored without prediction. rgba2x2
        // becomes 18 filtered bytes.
        filtered.push_back(0);
        auto row = contents.samples.begin() + std::ptrdiff_t(y * rowBytes);
        filtered.insert(filtered.end(), row, row + std::ptrdiff_t(rowBytes));
    }
    appendChunk(png, "IDAT", zlibStored(filtered));
    if (contents.textAfterImage) appendChunk(png, "tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
    appendChunk(png, "IEND", {});
    return png;
}

// 2 x 2, 8-bit RGBA, with samples 1 to 16, so each decoded byte shows which sample it came from.
PngContents rgba2x2() {
    return {2, 2, 8, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
}

struct Loaded {
    bool failed;
    size_t errorOffset;
    size_t cursor;
    // The int32 read after the PNG. It stays 0 when the stream failed or no marker was written.
    int32_t following;
};

// Loads from bytes that start with a 3-byte prefix (so the PNG does not start
// at offset 0) and end with a marker int32 when the PNG leaves it in place.
Loaded loadAfterPrefix(ExternalBitmap& image, const std::vector<uint8_t>& png, bool marker = true) {
    StreamBytes bytes;
    bytes.raw({7, 7, 7});
    bytes.bytes.insert(bytes.bytes.end(), png.begin(), png.end());
    if (marker) bytes.int32(123456);
    // Skipping the prefix first means a decoder that wrongly treated its stream position as 0
    // would show up in errorOffset and cursor.
    StreamReader stream(bytes.span());
    stream.readBytes(3, "the prefix");
    image.load(stream);
    // errorOffset is 0 when the error has no offset.
    Loaded result{stream.failed(), stream.error().place.offset.value_or(0), stream.offset(), 0};
    if (!stream.failed() && marker) result.following = stream.readInt32();
    return result;
}

TEST(ExternalBitmapTest, StartsOpaqueRed) {
    ExternalBitmap image;
    // Checks one corner pixel of the default size.
    EXPECT_EQ(image.bitmap().size(), defaultBitmapSize);
    EXPECT_EQ(image.bitmap().at(511, 511), RED);
}

TEST(ExternalBitmapTest, DecodesRgbAndRgbaAndStopsRightAfterIend) {
    struct Case {
        const char* name;
        PngContents contents;
        std::vector<Pixel> expected;
    };
    const Case cases[] = {
        {"RGBA keeps every byte", rgba2x2(), {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}},
        {"RGB gets alpha 255",
         {3, 1, 8, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
         {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}}},
        {"a chunk after the image data is passed over",
         {1, 2, 8, 2, {10, 20, 30, 40, 50, 60}, true},
         {{10, 20, 30, 255}, {40, 50, 60, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> png = encodePng(c.contents);
        ExternalBitmap image;
        Loaded loaded = loadAfterPrefix(image, png);
        ASSERT_FALSE(loaded.failed);
        // The cursor must stop exactly after IEND's CRC, so whatever follows the PNG is read
        // intact.
        EXPECT_EQ(loaded.cursor, 3 + png.size());
        EXPECT_EQ(loaded.following, 123456);
        EXPECT_EQ(image.bitmap().size(), (BitmapSize{int32_t(c.contents.width), int32_t(c.contents.height)}));
        EXPECT_EQ(pixelsOf(image.bitmap()), c.expected);
    }
}

// A show whose other bitmaps used up the budget leaves the picture empty; the
// stream reads on past it without copying into the refused pixels.
TEST(ExternalBitmapTest, APictureTheBudgetRefusesStaysEmptyAndTheStreamReadsOn) {
    // Room for 3 pixels at 4 bytes each; the 2 x 2 picture needs 16 bytes, so the budget refuses
    // it.
    MemoryBudget budget(4 * 3);
    ExternalBitmap image;
    image.useBudget(&budget);
    Loaded loaded = loadAfterPrefix(image, encodePng(rgba2x2()));
    // A refusal is not a stream error: the PNG bytes are still consumed up to the marker.
    EXPECT_FALSE(loaded.failed);
    EXPECT_EQ(loaded.following, 123456);
    EXPECT_EQ(image.bitmap().pixelCount(), 0);
}

TEST(ExternalBitmapTest, LargeRgbImageIsOpaqueEverywhere) {
    PngContents contents{1024, 512, 8, 2, std::vector<uint8_t>(size_t(1024) * 512 * 3)};
    // Sample i is i * 7 truncated to a byte, so the last pixel's channels can be computed from the
    // last three sample indices.
    for (size_t i = 0; i < contents.samples.size(); ++i) contents.samples[i] = uint8_t(i * 7);
    std::vector<uint8_t> png = encodePng(contents);
    ExternalBitmap image;
    Loaded loaded = loadAfterPrefix(image, png);
    ASSERT_FALSE(loaded.failed);
    // The cursor check shows that all 25 stored blocks were read through.
    EXPECT_EQ(loaded.cursor, 3 + png.size());
    ASSERT_EQ(image.bitmap().size(), (BitmapSize{1024, 512}));
    bool opaque = true;
    for (Pixel p : pixelsOf(image.bitmap())) opaque = opaque && p.a == 255;
    EXPECT_TRUE(opaque);
    EXPECT_EQ(image.bitmap().at(1023, 511), (Pixel{uint8_t((contents.samples.size() - 3) * 7),
                                                   uint8_t((contents.samples.size() - 2) * 7),
                                                   uint8_t((contents.samples.size() - 1) * 7), 255}));
}

// Greyscale and 16-bit PNGs are well formed but not decoded: the red image stays, yet the stream
// ends after IEND as for decoded files.
TEST(ExternalBitmapTest, OtherFormatsKeepTheRedImageButAreSkipped) {
    struct Case {
        const char* name;
        PngContents contents;
    };
    const Case cases[] = {
        {"8-bit grey", {2, 1, 8, 0, {1, 2}}},
        {"16-bit RGBA", {1, 1, 16, 6, {1, 2, 3, 4, 5, 6, 7, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> png = encodePng(c.contents);
        ExternalBitmap image;
        Loaded loaded = loadAfterPrefix(image, png);
        ASSERT_FALSE(loaded.failed);
        EXPECT_EQ(loaded.cursor, 3 + png.size());
        EXPECT_EQ(loaded.following, 123456);
        EXPECT_EQ(image.bitmap().size(), defaultBitmapSize);
        EXPECT_EQ(image.bitmap().at(0, 0), RED);
    }
}

TEST(ExternalBitmapTest, UndecodablePngFailsTheStreamWhereItStarts) {
    const std::vector<uint8_t> good = encodePng(rgba2x2());
    // Offsets into the PNG: 8 signature, 8 + 8 IHDR data, 8 + 8 + 13 IHDR CRC.
    auto corrupted = [&](size_t at) {
        std::vector<uint8_t> png = good;
        png[at] ^= 0x40;
        return png;
    };
    auto truncated = [&](size_t length) {
        return std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(length));
    };
    // Signature 8, the whole IHDR chunk 25 (length, type, 13 data bytes, CRC), then IDAT's length
    // and type 8: the first byte of IDAT's data.
    size_t idatData = 8 + 25 + 8;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"garbage instead of a signature", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', 0, 0, 0, 0}},
        {"bad IHDR CRC", corrupted(8 + 8 + 13)},
        {"changed IHDR data", corrupted(8 + 8 + 2)},
        {"changed image data", corrupted(idatData + 9)},
        {"cut inside the image data", truncated(idatData + 5)},
        {"cut before the IEND CRC", truncated(good.size() - 2)},
        {"cut before IEND", truncated(good.size() - 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExternalBitmap image;
        // No marker is appended, so the truncated cases really end the stream where they are cut.
        Loaded loaded = loadAfterPrefix(image, c.bytes, false);
        EXPECT_TRUE(loaded.failed);
        // Every failure is placed at the PNG's first byte, offset 3 after the prefix, not at the
        // damaged byte.
        EXPECT_EQ(loaded.errorOffset, 3u);
        EXPECT_EQ(image.bitmap().size(), defaultBitmapSize);
        EXPECT_EQ(image.bitmap().at(0, 0), RED);
    }
}

TEST(ExternalBitmapTest, InvalidationKeepsTheDecodedSize) {
    std::vector<uint8_t> png = encodePng(rgba2x2());
    ExternalBitmap image;
    loadAfterPrefix(image, png);
    test::StoredBitmap other(8, 8, Pixel{});
    // A second input whose 8 x 8 size must not replace the decoded 2 x 2.
    image.appendInput(&other);
    image.invalidate();
    // Re-executing after invalidation must rebuild the decoded picture, not the default or the
    // input's size. The result matches rgba2x2's last pixel.
    image.execute();
    EXPECT_EQ(image.bitmap().size(), (BitmapSize{2, 2}));
    EXPECT_EQ(image.bitmap().at(1, 1), (Pixel{13, 14, 15, 16}));
    EXPECT_FALSE(image.isDirty());
}

}  // namespace
}  // namespace tarnwick
