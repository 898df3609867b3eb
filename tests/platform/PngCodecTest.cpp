// Tests of PNG images in memory: what is encoded decodes to the same pixels,
// the decoder tells how many bytes the image took, and broken or oversized
// images fail with a reason.
#include "platform/images/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tarnwick {
namespace {

// 3 x 2 pixels, every byte different.
std::vector<uint8_t> sampleRgba() {
    std::vector<uint8_t> rgba(3 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 10 + 1);
    return rgba;
}

TEST(PngCodec, EncodedPixelsDecodeUnchangedEitherWay) {
    const std::vector<uint8_t> rgba = sampleRgba();
    Expected<std::vector<uint8_t>, Error> encoded = encodePng(3, 2, rgba);
    ASSERT_TRUE(encoded) << encoded.error().message;
    for (PngPixels pixels : {PngPixels::RgbOrRgbaAsStored, PngPixels::ExpandedToRgba}) {
        SCOPED_TRACE(int(pixels));
        Expected<DecodedPng, Error> decoded = decodePng(*encoded, pixels, 6);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded->width, 3u);
        EXPECT_EQ(decoded->height, 2u);
        EXPECT_TRUE(decoded->rgbOrRgba);
        EXPECT_EQ(decoded->channels, 4);
        EXPECT_EQ(decoded->pixels, rgba);
        EXPECT_EQ(decoded->consumed, encoded->size());
    }
}

// Both encoders, on an image large enough for several deflate blocks, with
// runs and noise; the fast one's chunks pass libpng's checksums.
TEST(PngCodec, BothCompressionsDecodeToTheSamePixels) {
    constexpr uint32_t WIDTH = 640, HEIGHT = 360;
    std::vector<uint8_t> rgba(size_t(WIDTH) * HEIGHT * 4);
    uint32_t noise = 12345;
    for (size_t i = 0; i < rgba.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        rgba[i] = (i / 4) % WIDTH < WIDTH / 2 ? uint8_t(i / (WIDTH * 4)) : uint8_t(noise >> 24);
    }
    for (PngCompression compression : {PngCompression::Small, PngCompression::Fast}) {
        SCOPED_TRACE(int(compression));
        Expected<std::vector<uint8_t>, Error> encoded = encodePng(WIDTH, HEIGHT, rgba, compression);
        ASSERT_TRUE(encoded) << encoded.error().message;
        EXPECT_LT(encoded->size(), rgba.size()) << "the runs compress";
        Expected<DecodedPng, Error> decoded = decodePng(*encoded, PngPixels::RgbOrRgbaAsStored, WIDTH * HEIGHT);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded->width, WIDTH);
        EXPECT_EQ(decoded->height, HEIGHT);
        EXPECT_EQ(decoded->pixels, rgba);
        EXPECT_EQ(decoded->consumed, encoded->size());
    }
}

// A show image is decoded into the memory its bitmap holds: RGB pixels gain
// an opaque alpha, an image given no room (the show's budget refused it) is
// still read to its end, and other formats never ask for room.
TEST(PngCodec, DecodingInPlaceWritesRgbaOnlyWhereRoomIsGiven) {
    // 2 x 1 RGB: (1, 2, 3), (4, 5, 6).
    const std::vector<uint8_t> rgb = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
        0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x64, 0x62, 0x66, 0x61, 0x65, 0x03, 0x00, 0x00, 0x3f,
        0x00, 0x16, 0x98, 0xc1, 0x68, 0x13, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // 2 x 1, one bit a pixel from a palette.
    const std::vector<uint8_t> palette = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0xce, 0xec, 0xed, 0xc9, 0x00,
        0x00, 0x00, 0x06, 0x50, 0x4c, 0x54, 0x45, 0x10, 0x20, 0x30, 0xff, 0xff, 0xff, 0x97, 0xe5, 0x4a, 0xe3,
        0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x70, 0x00, 0x00, 0x00, 0x42, 0x00,
        0x41, 0x84, 0xbf, 0x8e, 0x62, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::vector<uint8_t> rgba = sampleRgba();
    Expected<std::vector<uint8_t>, Error> encodedRgba = encodePng(3, 2, rgba);
    ASSERT_TRUE(encodedRgba);

    struct Case {
        const char* name;
        const std::vector<uint8_t>& png;
        bool giveRoom;
        int askedFor;
        std::vector<uint8_t> written;
    };
    const Case cases[] = {
        {"RGB made opaque", rgb, true, 1, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"RGBA as stored", *encodedRgba, true, 1, rgba},
        {"no room given", rgb, false, 1, {}},
        {"a palette image", palette, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> room;
        int asked = 0;
        auto place = [&](uint32_t width, uint32_t height) -> std::span<uint8_t> {
            ++asked;
            if (!c.giveRoom) return {};
            room.assign(size_t(width) * height * 4, 0);
            return room;
        };
        Expected<DecodedPng, Error> decoded = decodePngInPlace(c.png, 1000, place);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(asked, c.askedFor);
        EXPECT_EQ(room, c.written);
        EXPECT_EQ(decoded->channels, c.written.empty() ? 0 : 4);
        EXPECT_TRUE(decoded->pixels.empty());
        EXPECT_EQ(decoded->consumed, c.png.size());
    }
}

TEST(PngCodec, TheImageEndsAtItsEndChunkAndBrokenOnesFail) {
    const std::vector<uint8_t> png = encodePng(3, 2, sampleRgba()).value();
    std::vector<uint8_t> followed = png;
    followed.insert(followed.end(), {1, 2, 3});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t maxPixels;
        bool decodes;
    };
    const Case cases[] = {
        {"bytes after the image", followed, 6, true},
        {"cut short", std::vector<uint8_t>(png.begin(), png.end() - 20), 6, false},
        {"no signature", std::vector<uint8_t>(png.begin() + 1, png.end()), 6, false},
        {"more pixels than allowed", png, 5, false},
        {"nothing", {}, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expected<DecodedPng, Error> decoded = decodePng(c.bytes, PngPixels::RgbOrRgbaAsStored, c.maxPixels);
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(decoded->consumed, png.size());
        }
    }
}

// A header of 1,000,000 x 1,000,000 RGBA pixels followed by an empty
// compressed stream: refused on its header, before a row buffer exists.
TEST(PngCodec, AHeaderClaimingMoreThanItsDataCanHoldIsRefused) {
    const std::vector<uint8_t> png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x0f, 0x42, 0x40, 0x00, 0x0f, 0x42, 0x40, 0x08, 0x06, 0x00, 0x00, 0x00, 0x5c, 0x6d, 0x38, 0x7d, 0x00,
        0x00, 0x00, 0x08, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x48, 0x06,
        0x89, 0xd2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    Expected<DecodedPng, Error> unlimited = decodePng(png, PngPixels::ExpandedToRgba, UINT64_MAX);
    ASSERT_FALSE(unlimited);
    EXPECT_EQ(unlimited.error().message, "the PNG header claims more pixels than its data can hold");
    Expected<DecodedPng, Error> budgeted = decodePng(png, PngPixels::ExpandedToRgba, PNG_PIXEL_BUDGET);
    ASSERT_FALSE(budgeted);
    EXPECT_EQ(budgeted.error().message, "the PNG image has too many pixels");
}

}  // namespace
}  // namespace tarnwick
