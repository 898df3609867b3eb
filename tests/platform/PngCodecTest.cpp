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
    Expected<std::vector<uint8_t>, PngError> encoded = encodePng(3, 2, rgba);
    ASSERT_TRUE(encoded) << encoded.error().message;
    for (PngPixels pixels : {PngPixels::RgbOrRgbaAsStored, PngPixels::ExpandedToRgba}) {
        SCOPED_TRACE(int(pixels));
        Expected<DecodedPng, PngError> decoded = decodePng(*encoded, pixels, 6);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded->width, 3u);
        EXPECT_EQ(decoded->height, 2u);
        EXPECT_TRUE(decoded->rgbOrRgba);
        EXPECT_EQ(decoded->channels, 4);
        EXPECT_EQ(decoded->pixels, rgba);
        EXPECT_EQ(decoded->consumed, encoded->size());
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
        Expected<DecodedPng, PngError> decoded = decodePng(c.bytes, PngPixels::RgbOrRgbaAsStored, c.maxPixels);
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(decoded->consumed, png.size());
        }
    }
}

}  // namespace
}  // namespace tarnwick
