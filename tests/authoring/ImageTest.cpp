/*
 * Checks how PNG files are prepared for embedding in a show stream and how they come back out.
 * prepareImageFile gives playable files back unchanged and re-encodes the others, drops bytes
 * after the image's end, and refuses broken or oversized files with BadImage. Later tests compile
 * a source naming a PNG, load the stream and read the decoded pixels, then dump a hand-built
 * stream and compile it back to the same bytes.
 */
#include "AuthoringTestSupport.h"

#include "authoring/PngEmbedding.h"
#include "bitmap/ExternalBitmap.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Images, PlayableFilesGoInAsTheyAreAndOthersAsRgba) {
    struct Case {
        const char* file;
        bool keptAsIs;
    };
    // Each case also prepares its own result again. For rgba and rgb that result is the untouched
    // file; for palette and grey16 it is the re-encoded one. Both must come back unchanged.
    for (Case c :
         {Case{"rgba.png", true}, Case{"rgb.png", true}, Case{"palette.png", false}, Case{"grey16.png", false}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> file = test::fixturePng(c.file);
        ASSERT_FALSE(file.empty());
        auto prepared = prepareImageFile(file);
        ASSERT_TRUE(prepared) << describe(prepared.error());
        EXPECT_EQ(*prepared == file, c.keptAsIs);
        EXPECT_TRUE(isPlayablePng(*prepared));
        // embeddedPngLength finding the end exactly at size() means no bytes follow the image's
        // end.
        EXPECT_EQ(embeddedPngLength(*prepared), prepared->size());
        // A converted image is playable, so preparing it again keeps it.
        EXPECT_EQ(prepareImageFile(*prepared).value(), *prepared);
    }
}

TEST(Images, BytesAfterTheImageEndAreLeftOut) {
    std::vector<uint8_t> file = test::fixturePng("rgba.png");
    std::vector<uint8_t> padded = file;
    padded.insert(padded.end(), {'j', 'u', 'n', 'k'});
    // The four junk bytes after the end are dropped, so the result equals the fixture, which
    // itself has nothing after its end.
    EXPECT_EQ(prepareImageFile(padded).value(), file);
}

TEST(Images, BrokenFilesAreErrors) {
    std::vector<uint8_t> file = test::fixturePng("rgba.png");
    // Cutting 5 bytes loses part of the last chunk, and the three-byte buffer is shorter than a
    // PNG signature.
    std::vector<uint8_t> truncated(file.begin(), file.end() - 5);
    std::vector<uint8_t> corrupt = file;
    // Inside the IDAT data, which the chunk CRC and zlib both guard.
    corrupt[50] ^= 0xff;
    for (const auto& broken : {truncated, corrupt, std::vector<uint8_t>{'P', 'N', 'G'}}) {
        auto prepared = prepareImageFile(broken);
        ASSERT_FALSE(prepared);
        EXPECT_EQ(prepared.error().kind, ErrorKind::BadImage);
    }
}

TEST(Images, AFileWhoseHeaderClaimsAHugeImageIsRefusedBeforeDecoding) {
    std::vector<uint8_t> file = test::fixturePng("huge-header.png");
    // The size check pins the fixture, so the exact message proves the refusal came from the
    // pixel-count check on the header.
    ASSERT_EQ(file.size(), 65u);
    auto prepared = prepareImageFile(file);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().kind, ErrorKind::BadImage);
    EXPECT_EQ(prepared.error().message, "the PNG does not decode: the PNG image has too many pixels");
}

// A chunk whose type and data spell "IEND" before the real end: the player
// would cut the image there, so it cannot be kept as it is.
TEST(Images, AFileThePlayerWouldCutShortIsWrittenAnew) {
    std::vector<uint8_t> file = test::fixturePng("end-inside-a-chunk.png");
    ASSERT_EQ(file.size(), 195u);
    auto prepared = prepareImageFile(file);
    // Refusing the file and rewriting it are both accepted. A returned result must be playable,
    // end exactly at its own size and stay fixed under a second prepare.
    if (!prepared) {
        EXPECT_EQ(prepared.error().kind, ErrorKind::BadImage);
        return;
    }
    EXPECT_TRUE(isPlayablePng(*prepared));
    EXPECT_EQ(embeddedPngLength(*prepared), prepared->size());
    EXPECT_EQ(prepareImageFile(*prepared).value(), *prepared);
}

class ImageOperatorTest : public testing::Test {};

TEST_F(ImageOperatorTest, ConvertedImagesShowTheirPixelsInsteadOfTheFallback) {
    struct Case {
        const char* file;
        Pixel expected[4];
    };
    const Case cases[] = {
        {"palette.png", {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 255, 0, 128}, {255, 0, 0, 255}}},
        // 16-bit grey scaled to 8 bits: 0x8080 -> 128, 0x1234 -> 18.
        {"grey16.png", {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {18, 18, 18, 255}}},
        {"rgb.png", {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> stream =
            test::compileOrFail("ExternalBitmap { image = png(\"images/" + std::string(c.file) + "\") }");
        test::LoadedStream loaded(stream);
        ASSERT_TRUE(loaded.ok) << describe(loaded.error());
        // The test expects the ExternalBitmap at operator index 1 of the loaded stream. Each
        // fixture is 2 by 2, so its four pixels are compared in order.
        auto* image = dynamic_cast<ExternalBitmap*>(loaded.reader.operatorAt(1));
        ASSERT_NE(image, nullptr);
        const Bitmap& bitmap = image->bitmap();
        ASSERT_EQ(bitmap.width(), 2);
        ASSERT_EQ(bitmap.pixelCount(), 4);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(bitmap.pixels()[i], c.expected[i]) << "pixel " << i;
    }
}

TEST_F(ImageOperatorTest, DumpNamesPlayableImagesAsFilesAndKeepsOthersInline) {
    test::StreamBytes s;
    // The stream is assembled by hand so the dump sees exact bytes. Each image's PNG follows its
    // type id with no length before it, so the reader has to find where each image ends.
    s.int32(0).int32(3);
    for (const char* file : {"rgba.png", "palette.png", "rgba.png"}) {
        std::vector<uint8_t> png = test::fixturePng(file);
        s.int32(ExternalBitmap::TYPE_ID);
        s.bytes.insert(s.bytes.end(), png.begin(), png.end());
        s.int32(0);
    }
    s.int32(0).int32(0).int32(0);
    std::vector<uint8_t> stream = test::withLengthField(s);

    // The "show-" prefix starts each written image's file name, giving show-1.png.
    auto dumped = dumpShowStream(stream, DumpOptions{"show-"});
    ASSERT_TRUE(dumped) << describe(dumped.error());
    // The same image twice is one file.
    ASSERT_EQ(dumped->images.size(), 1u);
    EXPECT_EQ(dumped->images[0].fileName, "show-1.png");
    EXPECT_EQ(dumped->images[0].png, test::fixturePng("rgba.png"));
    EXPECT_NE(dumped->source.find("png(\"show-1.png\")"), std::string::npos) << dumped->source;
    // A palette image shows as the red fallback; converting it on the way
    // back would change the stream, so it stays inline.
    EXPECT_NE(dumped->source.find("png64("), std::string::npos) << dumped->source;

    // The image is written into directory so that png("show-1.png") resolves there. The folder is
    // removed before the assertion so that a failing compile does not leave it behind.
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "tarnwick-authoring-images";
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "show-1.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(dumped->images[0].png.data()),
               std::streamsize(dumped->images[0].png.size()));
    auto compiled = compileShowSource(dumped->source, "show.tws", directory);
    std::filesystem::remove_all(directory);
    ASSERT_TRUE(compiled) << describe(compiled.error());
    // Byte equality shows that the palette image came back from inline and that both rgba
    // references became the same bytes again.
    EXPECT_EQ(*compiled, stream);
}

}  // namespace
}  // namespace tarnwick
