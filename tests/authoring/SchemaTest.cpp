/*
 * Exercises every payload field kind of the source format through parsing, writing, decoding and
 * printing, against a catalogue of two types built here. Everything has one field of each kind and
 * Leaf has none. writeSource and printStream run the two directions, and on error they record a
 * non-fatal failure and return an empty result, so the tests check for emptiness or compare
 * against expected bytes or text. The cases cover round trips of constants, curves, links and kept
 * values, the canonical mesh layout in text and in bytes, missing raw fields, and the line and
 * column reported for bad values.
 */
#include "AuthoringTestSupport.h"

#include "authoring/ShowDecoder.h"
#include "authoring/ShowWriter.h"
#include "authoring/SourceParser.h"
#include "authoring/SourcePrinter.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// A type with a field of every kind, so that every value form of the format
// is exercised whatever types the families register. It cannot be
// created, so these tests stop short of the reader.
constexpr PayloadField EVERY_FIELD[] = {
    {"count", FieldType::RawInt32},      {"tint", FieldType::Color},
    {"scale", FieldType::Float},         {"steps", FieldType::Int},
    {"cell", FieldType::Vector2Int},     {"voxel", FieldType::Vector3Int},
    {"offset", FieldType::Vector2Float}, {"position", FieldType::Vector3Float},
    {"plane", FieldType::Vector4Float},  {"label", FieldType::RawString},
    {"image", FieldType::RawPng},        {"shape", FieldType::RawMesh},
    {"value", FieldType::OwnFloat},
};
// Everything lists EVERY_FIELD in the order above, which is its payload order; Leaf has no fields
// and serves as a child and as a link target in the cases below.
const OperatorType CATALOGUE[] = {{900, "Everything", EVERY_FIELD, nullptr}, {901, "Leaf", {}, nullptr}};

// Answers every image with no name.
const ImageNamer INLINE = [](const std::vector<uint8_t>&) { return std::optional<std::string>(); };

std::vector<uint8_t> writeSource(const std::string& source) {
    // Parsed with "." as the base directory, so png("images/...") paths resolve from the working
    // directory.
    auto parsed = parseShowSource(source, "schema.tws", ".", CATALOGUE);
    if (!parsed) {
        ADD_FAILURE() << describe(parsed.error()) << "\nin:\n" << source;
        return {};
    }
    auto written = writeShowStream(*parsed, "schema.tws");
    if (!written) {
        ADD_FAILURE() << describe(written.error());
        return {};
    }
    // Callers here read empty bytes as a failure already reported.
    return written->bytes;
}

std::string printStream(const std::vector<uint8_t>& bytes) {
    auto decoded = decodeShowStream(bytes, CATALOGUE);
    if (!decoded) {
        ADD_FAILURE() << describe(decoded.error());
        return {};
    }
    // Decoding uses the same catalogue, so ids 900 and 901 map back to Everything and Leaf.
    return printShowSource(*decoded, INLINE);
}

TEST(Schema, EveryFieldKindRoundTrips) {
    struct Case {
        const char* name;
        const char* source;
    };
    const Case cases[] = {
        {"constants",
         R"(Everything e {
                count = -7
                tint = #ff802001
                scale = -2.5
                steps = 0x7fffffff
                cell = (1, -2)
                voxel = (3, 4, -2147483648)
                offset = (0.5, -0.25)
                position = (1, 2, 3)
                plane = (4, 5, 6, 7)
                label = "Tab\there, \"quoted\", \\ and \xe9" " joined"
                image = png("images/rgba.png")
                shape = mesh {
                    positions { (0, -0, 1.5) (1e-40, 3.4028235e38, bits(0x7fc00001)) }
                    normals { (0, 0, 1) }
                    colors { #ff000080 #00ff00 }
                    uvs { (0.5, 0.25) }
                    corners { (0, 0, 0) (1, 0, 1, 0) (1, 0, 1, 0, 0) }
                    faces { (0, 1, 2) () }
                    objects { (0) (0, 1) }
                }
                value = 8191.999
                Leaf {}
            })"},
        {"curves and links",
         R"(Everything e {
                count = 0
                tint = (curve step hold hold { 0 -> 255 }, curve linear cycle cycle {}, curve tcb oscillate cycleOffset { 0 -> 0; 1 -> 1 tcb(1, 1, 1) }, curve 3 4 5 { -1 -> 2 })
                scale = link leaf
                steps = link @-1
                cell = link e
                voxel = (curve linear hold hold {}, curve linear hold hold {}, curve linear hold hold {})
                offset = keep
                position = keep(255)
                plane = link leaf
                label = ""
                image = png64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAE0lEQVR42mP4z8DAAMIM/7lE5AAaWAM64pJu2QAAAABJRU5ErkJggg==")
                shape = mesh {}
                value = curve linear hold hold { 0 -> 1 }
            }
            Leaf leaf {})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = writeSource(c.source);
        // An empty stream means writeSource already failed, and the ASSERT stops before printing
        // it.
        ASSERT_FALSE(stream.empty());
        std::string printed = printStream(stream);
        // The printed text must compile to the original bytes, and printing those bytes again must
        // give the same text.
        EXPECT_EQ(writeSource(printed), stream) << printed;
        EXPECT_EQ(printStream(writeSource(printed)), printed);
    }
}

TEST(Schema, MeshPrintsEveryListCanonically) {
    std::vector<uint8_t> stream = writeSource(R"(Everything {
        count = 1 label = "" image = png("images/rgb.png")
        shape = mesh { objects { (0) } faces { (0, 1, 2) } positions { (0, 0.1, -0) } colors { #102030 } corners { (0, 0, 0, 1, 2) } }
    })");
    std::string printed = printStream(stream);
    // Lists print in the order positions, colors, corners, faces, objects, whatever order the
    // source used; the six-digit colour #102030 gains the alpha ff, and normals and uvs, which the
    // source left out, do not print.
    const std::string expected = R"(    shape = mesh {
        positions {
            (0, 0.1, -0)
        }
        colors {
            #102030ff
        }
        corners {
            (0, 0, 0, 1, 2)
        }
        faces {
            (0, 1, 2)
        }
        objects {
            (0)
        }
    }
)";
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
}

TEST(Schema, MeshRecordLayout) {
    std::vector<uint8_t> stream = writeSource(R"(Everything {
        count = 1 label = "" image = png("images/rgb.png")
        shape = mesh { positions { (1, 0, 0) } corners { (0, 0, 0, 5) } faces { (0) } objects { () } }
    })");
    // One position, with the float bits 0x3f800000 for 1.0 and two zeros, then three empty lists.
    // Next comes one corner, written as 0, 0, 0 and then its remaining value as a count of 1 and
    // the value 5. Last are one face of the single index 0 and one object with no entries.
    test::StreamBytes expected;
    expected.int32(1).u32(0x3f800000).u32(0).u32(0);
    expected.int32(0).int32(0).int32(0);
    expected.int32(1).int32(0).int32(0).int32(0).int32(1).int32(5);
    expected.int32(1).int32(1).int32(0);
    expected.int32(1).int32(0);
    // std::search finds the block anywhere in the stream, so the fields around the mesh do not
    // affect the test.
    auto found = std::search(stream.begin(), stream.end(), expected.bytes.begin(), expected.bytes.end());
    EXPECT_NE(found, stream.end());
}

TEST(Schema, RawFieldsHaveNoDefault) {
    auto parsed = parseShowSource("Leaf {}\n  Everything { count = 1 }", "schema.tws", ".", CATALOGUE);
    ASSERT_FALSE(parsed);
    const Error& error = parsed.error();
    EXPECT_EQ(error.place.line, 2);
    EXPECT_EQ(error.place.column, 3);
    EXPECT_NE(error.message.find("label"), std::string::npos) << error.message;
}

TEST(Schema, ValueErrorsNameTheirPosition) {
    struct Case {
        const char* name;
        const char* assignment;
        int32_t column;
    };
    // Each assignment follows "Everything { count = 1 label = "" image = png("images/rgb.png") shape = mesh {} ".
    const Case cases[] = {
        {"colour component beyond a byte", "tint = rgba(1, 2, 256, 4)", 19},
        {"colour with three components", "tint = (1, 2, 3)", 8},
        {"number for a colour", "tint = 5", 8},
        {"zero byte in a string", "label = \"a\\x00b\"", 9},
        {"malformed base64", "image = png64(\"abc\")", 15},
        {"base64 that is not one PNG", "image = png64(\"AAAA\")", 15},
        {"missing image file", "image = png(\"images/none.png\")", 13},
        {"image file that is no PNG", "image = png(\"SchemaTest.cpp\")", 13},
        {"unknown mesh list", "shape = mesh { points {} }", 16},
        {"corner without a colour index", "shape = mesh { corners { (0, 0) } }", 26},
        {"mesh float out of range", "shape = mesh { normals { (0, 0, 1e39) } }", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = "Everything {\n" + std::string(c.assignment) +
                             "\ncount = 1 label = \"\" image = png(\"images/rgb.png\") shape = mesh {} }";
        // The fields given on the last line may repeat one given above.
        auto parsed = parseShowSource(source, "schema.tws", ".", CATALOGUE);
        ASSERT_FALSE(parsed);
        const Error& error = parsed.error();
        EXPECT_EQ(error.place.line, 2) << error.message;
        EXPECT_EQ(error.place.column, c.column) << error.message;
    }
}

}  // namespace
}  // namespace tarnwick
