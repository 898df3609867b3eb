// The editor's pure parts: operators in project order, the tempo of a
// source, parameter values as the source writes them, named values, the
// graph's layout, the pick's search for the parts that changed a pixel.
#include "app/editor/GraphLayout.h"
#include "app/editor/ParameterValues.h"
#include "app/editor/Pick.h"
#include "app/editor/ShowIndex.h"
#include "authoring/SourceParser.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Parses with the name test.tws, relative to the current folder. On failure it records the error
// and returns an empty ShowModel, so the test goes on to fail on its own checks.
ShowModel parsed(const char* text) {
    auto show = parseShowSource(text, "test.tws", std::filesystem::path("."));
    EXPECT_TRUE(show) << (show ? "" : describe(show.error()));
    return show ? std::move(*show) : ShowModel{};
}

// Has a loader, a render target and a two-level layer, with one clip placed in seconds and one in
// bars at tempo 120.
constexpr const char* TWO_CLIPS = R"(
tempo 120
loader { FloatOperator wait { value = 1 } }
RenderTarget screen { toTexture = 0 }
Layer2D orange {
    BitmapToRender { Canvas paint { width = 4 height = 4 color = #ff8000ff } }
    BitmapToRender { Rect { color = #00ff00ff } }
}
timeline {
    track { clip screen from 0 to 10 }
    track { clip orange from bar 1 to bar 4 }
}
)";

TEST(ShowIndex, ProjectOrderIsLoaderFirstThenParentsBeforeChildren) {
    const ShowModel show = parsed(TWO_CLIPS);
    std::vector<std::string> names;
    for (const OperatorNode* node : operatorsInProjectOrder(show)) names.push_back(displayName(show, *node));
    // Unnamed operators show their type and their index in project order: the first BitmapToRender
    // is at index 3, and Rect is at 6.
    const std::vector<std::string> expected = {"wait",  "screen", "orange", "BitmapToRender@3",
                                               "paint", "BitmapToRender@5", "Rect@6"};
    EXPECT_EQ(names, expected);
    // paint is fifth in the order above, so its index is 4.
    EXPECT_EQ(projectIndexOf(show, findOperatorNode(show, "paint")), 4);
    // The loader's operators appear in project order but are not found by name.
    EXPECT_EQ(findOperatorNode(show, "wait"), nullptr) << "the loader's names are not the main section's";
    EXPECT_EQ(projectIndexOf(show, nullptr), std::nullopt);
}

TEST(ShowIndex, TempoIsTheTopLevelLine) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<double> tempo;
    };
    // A tempo line inside a comment is ignored, and text that fails to lex gives no tempo rather
    // than an error.
    const Case cases[] = {
        {"given", "tempo 126\nFloatOperator a { value = 1 }", 126.0},
        {"after a comment", "# tempo 90\ntempo 100.5", 100.5},
        {"none", "FloatOperator a { value = 1 }", std::nullopt},
        {"unlexable text", "\"open string", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(sourceTempo(c.text), c.tempo) << c.name;
}

TEST(ParameterValues, ValuesAreWrittenInTheFormatsSyntax) {
    struct Case {
        const char* name;
        FieldType type;
        std::vector<int32_t> units;
        const char* text;
    };
    // Float and float vector values are stored in units of 1/1024: 2048 is 2, 1536 is 1.5, 1 is
    // 0.0009765625 and -512 is -0.5. Int values are written as they are, and colour bytes become
    // #rrggbbaa in hex.
    const Case cases[] = {
        {"whole number", FieldType::Float, {2048}, "2"},
        {"fraction", FieldType::Float, {1536}, "1.5"},
        {"smallest step", FieldType::Float, {1}, "0.0009765625"},
        {"negative", FieldType::Float, {-512}, "-0.5"},
        {"zero", FieldType::Float, {0}, "0"},
        {"integer", FieldType::Int, {-3}, "-3"},
        {"colour", FieldType::Color, {255, 128, 0, 255}, "#ff8000ff"},
        {"vector", FieldType::Vector3Float, {1024, -512, 0}, "(1, -0.5, 0)"},
        {"integer vector", FieldType::Vector2Int, {640, 480}, "(640, 480)"},
    };
    for (const Case& c : cases) EXPECT_EQ(valueText(c.type, c.units), c.text) << c.name;
}

TEST(ParameterValues, NamedValuesComeFromTheAllowedText) {
    // Only comma-separated "number name" pairs become named values. Phrases like "0 or 1", a
    // single pair, empty text and pairs without numbers yield none.
    const std::vector<Enumerant> kernel = enumerantsOf("0 box, 1 triangle, 2 Gaussian");
    ASSERT_EQ(kernel.size(), 3u);
    EXPECT_EQ(kernel[2].value, 2);
    EXPECT_EQ(kernel[2].name, "Gaussian");
    for (const char* plain : {"0 or 1", "0 to 6", "0 or more", "1 alone", "", "x box, y cross"}) {
        EXPECT_TRUE(enumerantsOf(plain).empty()) << plain;
    }
}

TEST(GraphLayout, ChildrenStandLeftOfTheirParentAndLinksAreDrawn) {
    const ShowModel show = parsed(R"(
FloatOperator speed { value = 2 }
Layer2D top {
    BitmapToRender { Canvas paint { width = 4 height = 4 } }
    BitmapToRender { Rect {} }
}
links { top <- paint at 0 }
)");
    // Laid out from top, the five boxes are top, its two BitmapToRender children, paint and Rect;
    // speed is not under top and gets no box.
    const GraphLayout layout = layOutGraph(show, *findOperatorNode(show, "top"));
    ASSERT_EQ(layout.boxes.size(), 5u);
    EXPECT_EQ(layout.boxes[0].node->name, "top");
    // x shrinks with each level down: top, then its first child, then that child's paint.
    EXPECT_GT(layout.boxes[0].x, layout.boxes[1].x);
    EXPECT_GT(layout.boxes[1].x, layout.boxes[2].x);
    // The two leaves take rows of their own.
    EXPECT_LT(layout.boxes[2].y, layout.boxes[4].y);
    int32_t children = 0;
    int32_t extras = 0;
    for (const GraphEdge& edge : layout.edges) {
        children += edge.kind == GraphEdgeKind::Child;
        extras += edge.kind == GraphEdgeKind::Extra;
    }
    // Four parent-child edges, from top to each BitmapToRender and from each of those to its
    // child, plus one extra edge from the links section.
    EXPECT_EQ(children, 4);
    EXPECT_EQ(extras, 1);
}

TEST(Pick, GroupsOfPartsFindEachPartThatChangesThePixel) {
    // Each part changes the pixel by its own amount, and parts hidden
    // together by the sum, as opaque parts side by side do.
    struct Case {
        const char* name;
        std::vector<int32_t> alone;
        std::vector<size_t> found;
        // At most this many frames drawn.
        int32_t draws;
    };
    // The draw limits bound the search. When no part changes the pixel, one draw is enough;
    // sixteen parts with a single contributor take at most 9.
    const Case cases[] = {
        {"no parts", {}, {}, 0},
        {"no part touches the pixel", {0, 0, 0, 0, 0}, {}, 1},
        {"one of sixteen", {0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {5}, 9},
        {"the last of sixteen", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, {15}, 9},
        {"every part", {1, 2, 3}, {0, 1, 2}, 5},
        {"two far apart", {4, 0, 0, 0, 0, 0, 0, 9}, {0, 7}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t draws = 0;
        const std::vector<Contribution> found =
            contributions(c.alone.size(), [&](std::span<const size_t> parts) {
                ++draws;
                int32_t change = 0;
                for (size_t part : parts) change += c.alone[part];
                return change;
            });
        std::vector<size_t> parts;
        for (const Contribution& contribution : found) {
            parts.push_back(contribution.part);
            // Each part found reports its own change, not that of the group it was found in.
            EXPECT_EQ(contribution.change, c.alone[contribution.part]);
        }
        EXPECT_EQ(parts, c.found);
        EXPECT_LE(draws, c.draws);
    }
}

}  // namespace
}  // namespace tarnwick
