/*
 * Checks the text summary describeShow builds from a parsed show and a stream size. It covers the
 * size line, a length taken from the end of the last clip, operator counts by family, images and
 * models with their contents, the tracks with their clips, and the settings receivers.
 */
#include "authoring/ShowInfo.h"

#include "authoring/SourceParser.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ShowInfo, SummarisesLengthOperatorsClipsReceiversAndImages) {
    const char* source =
        "FloatOperator quality { value = 2 }\n"
        "Sinus pulse { LocalTime {} }\n"
        "Layer2D shown { BitmapToRender {\n"
        "    ExternalBitmap logo { image = png(\"images/rgba.png\") } } }\n"
        "RenderTarget screen { toTexture = 0 }\n"
        "timeline {\n"
        "    track { clip screen from 0 to 12.5 }\n"
        "    track { clip shown from 0 to 10 clip pulse from 10 to 12 offset 1 scale 0.5 }\n"
        "}\n"
        "settings { quality }\n";
    auto show = parseShowSource(source, "fixture.tws", ".");
    ASSERT_TRUE(show) << describe(show.error());
    // The seven operators include nested ones: five named plus the unnamed LocalTime and
    // BitmapToRender. The length is 12.5 because screen ends at 12.5, while pulse ends at 12.
    EXPECT_EQ(describeShow(*show, 1234),
              "stream: 1234 bytes\n"
              "length: 12.5 s (the end of the last clip)\n"
              "main section: 7 operators (3 float node, 1 bitmap, 3 render)\n"
              "  images: 1\n"
              "    ExternalBitmap 'logo' (line 4): 2 x 2 pixels, 76 bytes\n"
              "  models: 0\n"
              "tracks: 2\n"
              "  track 1:\n"
              "    screen from 0 s to 12.5 s\n"
              "  track 2:\n"
              "    shown from 0 s to 10 s\n"
              "    pulse from 10 s to 12 s, offset 1 s, scale 0.5\n"
              "settings receivers: 1\n"
              "  multisampling: quality\n");
}

// The model line is checked on a type of the test's own, whose one field is
// the model, so the counts do not depend on any operator's other fields.
TEST(ShowInfo, CountsTheContentsOfAnEmbeddedModel) {
    static constexpr PayloadField FIELDS[] = {{"shape", FieldType::RawMesh, "A model."}};
    // Family Scene gives the "1 scene" count.
    const OperatorType model{900, "Model", FIELDS, nullptr, OperatorFamily::Scene};
    OperatorNode node;
    node.type = &model;
    node.name = "ship";
    MeshRecord mesh;
    // Nine floats make three positions, three floats to a position.
    mesh.positions.assign(9, 0);
    mesh.faces = {{0, 1, 2}, {2, 1, 0}};
    mesh.objects = {{0, 1}};
    node.fields.push_back(FieldValue{mesh, {}});
    ShowModel show;
    show.main.roots.push_back(node);
    std::string text = describeShow(show, 10);
    EXPECT_NE(text.find("main section: 1 operators (1 scene)\n  images: 0\n  models: 1\n"
                        "    Model 'ship': 3 positions, 2 faces, 1 objects\n"),
              std::string::npos)
        << text;
    // With no tracks the length is 0 s.
    EXPECT_NE(text.find("length: 0 s"), std::string::npos) << text;
}

}  // namespace
}  // namespace tarnwick
