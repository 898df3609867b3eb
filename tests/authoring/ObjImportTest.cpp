// Models brought in from OBJ files: the record an import makes, compared
// with one written by hand, and the dump/compile round trip of it.
#include "AuthoringTestSupport.h"

#include "authoring/ObjImport.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

// Corners in order of first use; colours by position index where every
// vertex has one, else the one white colour; a missing normal is the face's
// flat one; polygons beyond four corners become a fan around corner 0.
TEST(ObjImport, ImportedRecordsEqualTheirHandWrittenForm) {
    struct Case {
        const char* file;
        const char* record;
    };
    // Corners name a position, normal, colour and, for the cube, a uv. The cube's first face uses
    // positions 4 to 7, normal (0, 0, 1), white and uvs 0 to 3. The fan's five-corner face becomes
    // (0, 1, 2), (0, 2, 3) and (0, 3, 4), and its colours follow the position index.
    const Case cases[] = {
        {"models/cube.obj", R"(mesh {
            positions { (-1, -1, -1) (1, -1, -1) (1, 1, -1) (-1, 1, -1) (-1, -1, 1) (1, -1, 1) (1, 1, 1) (-1, 1, 1) }
            normals { (0, 0, 1) (0, 0, -1) (1, 0, 0) (-1, 0, 0) (0, 1, 0) (0, -1, 0) }
            colors { #ffffffff }
            uvs { (0, 0) (1, 0) (1, 1) (0, 1) }
            corners { (4, 0, 0, 0) (5, 0, 0, 1) (6, 0, 0, 2) (7, 0, 0, 3)
                      (1, 1, 0, 0) (0, 1, 0, 1) (3, 1, 0, 2) (2, 1, 0, 3)
                      (5, 2, 0, 0) (1, 2, 0, 1) (2, 2, 0, 2) (6, 2, 0, 3)
                      (0, 3, 0, 0) (4, 3, 0, 1) (7, 3, 0, 2) (3, 3, 0, 3)
                      (7, 4, 0, 0) (6, 4, 0, 1) (2, 4, 0, 2) (3, 4, 0, 3)
                      (0, 5, 0, 0) (1, 5, 0, 1) (5, 5, 0, 2) (4, 5, 0, 3) }
            faces { (0, 1, 2, 3) (4, 5, 6, 7) (8, 9, 10, 11) (12, 13, 14, 15) (16, 17, 18, 19) (20, 21, 22, 23) }
            objects { (0, 1, 2, 3, 4, 5) }
        })"},
        {"models/fan.obj", R"(mesh {
            positions { (0, 0, 0) (1, 0, 0) (1, 1, 0) (0.5, 1.5, 0) (0, 1, 0) }
            normals { (0, 0, 1) (0, 0, 1) }
            colors { #ff0000ff #00ff00ff #0000ffff #ffffffff #000000ff }
            corners { (0, 0, 0) (1, 0, 1) (2, 0, 2) (3, 0, 3) (4, 0, 4) (2, 1, 2) (3, 1, 3) (4, 1, 4) }
            faces { (0, 1, 2) (0, 2, 3) (0, 3, 4) (5, 6, 7) }
            objects { (0, 1, 2) (3) }
        })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Compiling obj(...) and compiling the written record must give the same bytes, so an
        // import holds nothing the record form cannot express.
        std::vector<uint8_t> imported =
            test::compileOrFail("ExternalScene { model = obj(\"" + std::string(c.file) + "\") }");
        std::vector<uint8_t> written = test::compileOrFail("ExternalScene { model = " + std::string(c.record) + " }");
        ASSERT_FALSE(imported.empty());
        EXPECT_EQ(imported, written);

        // The dump writes the record's own form, which compiles back to the
        // same bytes.
        std::string dumped = test::dumpOrFail(imported);
        // The dump prints the record itself, not an obj reference.
        EXPECT_NE(dumped.find("mesh {"), std::string::npos);
        EXPECT_EQ(test::compileOrFail(dumped), imported);

        // The stream must also load in the reader, not only compile.
        test::LoadedStream loaded(imported);
        EXPECT_TRUE(loaded.ok) << describe(loaded.error());
    }
}

TEST(ObjImport, FilesThatCannotBeReadAreErrorsNamingThem) {
    const std::pair<const char*, ErrorKind> files[] = {{"models/missing.obj", ErrorKind::FileMissing},
                                                       {"models/broken.obj", ErrorKind::BadModel}};
    for (const auto& [file, kind] : files) {
        SCOPED_TRACE(file);
        auto imported = importObjFile(file);
        ASSERT_FALSE(imported);
        EXPECT_EQ(imported.error().kind, kind) << describe(imported.error());
        EXPECT_EQ(imported.error().place.file, file);
        // With "." as the directory, the path resolves against the working directory, as it does
        // for importObjFile.
        auto compiled = compileShowSource("ExternalScene { model = obj(\"" + std::string(file) + "\") }", "t.tws", ".");
        ASSERT_FALSE(compiled);
        EXPECT_EQ(compiled.error().kind, kind) << describe(compiled.error());
        EXPECT_EQ(compiled.error().place.line, 1);
        EXPECT_NE(describe(compiled.error()).find(file), std::string::npos) << describe(compiled.error());
    }
}

// What would import as no model at all is refused, saying why.
TEST(ObjImport, WhatHoldsNoFacesIsRefused) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // The first text holds zero bytes, so it is built with the s suffix to keep its full length.
    // Objects are named in messages by their OBJ name, or else by number and "(unnamed)".
    const Case cases[] = {
        {"random bytes", "\x9b\x01\0\xffq\x12\0\0\x7f"s, "is not text"},
        {"text of no faces", "# only a comment\nv 0 0 0\n", "holds no faces"},
        {"an unnamed object naming a missing vertex", "v 0 0 0\nf 1 2 3\n", "the object 1 (unnamed) names"},
        {"a named object naming a missing vertex", "o gem\nv 0 0 0\nf 1 2 3\n", "the object 'gem' names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto imported = importObjText(c.text, "model.obj");
        ASSERT_FALSE(imported);
        EXPECT_EQ(imported.error().kind, ErrorKind::BadModel);
        EXPECT_NE(imported.error().message.find(c.says), std::string::npos) << imported.error().message;
        EXPECT_EQ(imported.error().message.find("  "), std::string::npos) << imported.error().message;
    }
}

TEST(ObjImport, ExportedTextImportsAsTheSameFaces) {
    auto cube = importObjFile("models/cube.obj");
    ASSERT_TRUE(cube) << describe(cube.error());
    // The imported cube is written back as OBJ text, which is then imported again from a temp
    // file.
    std::string text = exportObjText(*cube);
    std::string path = testing::TempDir() + "exported-cube.obj";
    {
        // The inner block closes the stream, so the text is flushed before the file is read back.
        std::ofstream file(path);
        file << text;
    }
    auto again = importObjFile(path);
    ASSERT_TRUE(again) << describe(again.error());
    EXPECT_EQ(again->faces, cube->faces);
    EXPECT_EQ(again->objects, cube->objects);
    // Corners are compared through the positions and normals they index, so the export may number
    // those entries differently. Both are flat arrays of three floats, so entry i sits at i*3 to
    // i*3+2; for example, position 4 is at 12 to 14.
    ASSERT_EQ(again->corners.size(), cube->corners.size());
    for (size_t i = 0; i < cube->corners.size(); ++i) {
        const std::vector<int32_t>& original = cube->corners[i];
        const std::vector<int32_t>& exported = again->corners[i];
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(again->positions[size_t(exported[0]) * 3 + size_t(axis)],
                      cube->positions[size_t(original[0]) * 3 + size_t(axis)]);
            EXPECT_EQ(again->normals[size_t(exported[1]) * 3 + size_t(axis)],
                      cube->normals[size_t(original[1]) * 3 + size_t(axis)]);
        }
    }
}

}  // namespace
}  // namespace tarnwick
