/*
 * Checks that outlineSource, which finds operators, parameters, curves, keys and clips in raw
 * text, agrees with the full parser. The shipped shows are parsed with their included files, and
 * each text is outlined on its own. Every parsed operator, animated parameter and clip must then
 * be found at the place the parser recorded, with matching counts and no extra pieces. Further
 * tests pin spans as byte ranges and places as character-counted lines and columns, and check that
 * a vector mixing numbers and curves is taken as one value.
 */
#include "authoring/SourceFiles.h"
#include "authoring/SourceOutline.h"
#include "authoring/SourceParser.h"

#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarnwick {
namespace {

std::string fileText(const std::string& path) {
    std::vector<uint8_t> bytes = test::readBinaryFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// What the outline must find for the parsed show: each operator at its class
// token, each written curve with as many keys, each clip.
void expectOutlineFindsEveryPiece(const std::string& mainFile) {
    std::filesystem::path main(mainFile);
    // Included files resolve relative to the main file's directory.
    SourceFiles files(main.parent_path());
    std::string mainText = fileText(mainFile);
    ASSERT_FALSE(mainText.empty()) << mainFile << " not found from " << std::filesystem::current_path();
    auto parsed = parseShowSource(mainText, mainFile, files);
    ASSERT_TRUE(parsed) << describe(parsed.error());
    std::vector<SourceOutline> outlines;
    // texts[0] is the main file and the included files follow in includedFiles order;
    // node.pos.file and clip.pos.file index outlines in that same order.
    std::vector<std::string> texts = {mainText};
    for (const std::string& included : parsed->includedFiles) texts.push_back(fileText(included));
    for (const std::string& text : texts) {
        auto outline = outlineSource(text);
        ASSERT_TRUE(outline) << describe(outline.error());
        outlines.push_back(std::move(*outline));
    }
    size_t operators = 0;
    size_t curves = 0;
    // The lambda receives itself as self because a lambda cannot name itself; it walks the nodes
    // depth first through their children.
    auto check = [&](auto& self, const std::vector<OperatorNode>& nodes) -> void {
        for (const OperatorNode& node : nodes) {
            ++operators;
            const SourceOutline& outline = outlines[size_t(node.pos.file)];
            const OutlineOperator* found = outline.operatorAt({node.pos.line, node.pos.column});
            ASSERT_NE(found, nullptr) << node.type->name << " at " << node.pos.line << ":" << node.pos.column;
            for (size_t i = 0; i < node.fields.size(); ++i) {
                // Only animated parameters have written curves to compare, so constants, links and
                // other contents are skipped.
                const auto* value = std::get_if<ParameterValue>(&node.fields[i].content);
                if (!value || value->tag != ANIMATED_TAG) continue;
                const OutlineParameter* written = nullptr;
                for (const OutlineParameter& parameter : found->parameters) {
                    // Matches by the payload field name at the same index; if names repeat, the
                    // last match wins.
                    if (parameter.name == node.type->payload[i].name) written = &parameter;
                }
                ASSERT_NE(written, nullptr) << node.type->payload[i].name;
                ASSERT_EQ(written->curves.size(), value->curves.size());
                for (size_t c = 0; c < value->curves.size(); ++c) {
                    ++curves;
                    EXPECT_EQ(written->curves[c].keys.size(), value->curves[c].keys.size());
                    EXPECT_EQ(written->curves[c].place, (TextPlace{value->curves[c].pos.line, value->curves[c].pos.column}));
                }
            }
            self(self, node.children);
        }
    };
    if (parsed->loader) check(check, parsed->loader->roots);
    check(check, parsed->main.roots);
    size_t clips = 0;
    for (const TrackRecord& track : parsed->tracks) {
        for (const ClipRecord& clip : track.clips) {
            ++clips;
            EXPECT_NE(outlines[size_t(clip.pos.file)].clipAt({clip.pos.line, clip.pos.column}), nullptr)
                << "clip at " << clip.pos.line;
        }
    }
    size_t outlined = 0;
    size_t outlinedClips = 0;
    for (const SourceOutline& outline : outlines) {
        outlined += outline.operators.size();
        outlinedClips += outline.clips.size();
    }
    // Equal totals mean the outline found nothing the parser lacks, and a curve count above zero
    // keeps the test from passing with no curve checked.
    EXPECT_EQ(outlined, operators);
    EXPECT_EQ(outlinedClips, clips);
    EXPECT_GT(curves, 0u);
}

TEST(SourceOutlineTest, TheOutlineFindsEveryPieceOfTheShippedShows) {
    {
        SCOPED_TRACE("the built-in show");
        expectOutlineFindsEveryPiece("../../shows/tarnwick/main.tws");
    }
    {
        SCOPED_TRACE("the documented example");
        expectOutlineFindsEveryPiece("../../docs/example.tws");
    }
}

TEST(SourceOutlineTest, SpansAreBytesAndPlacesCountCharacters) {
    // A byte-order mark, a multi-byte character in a comment and CRLF line
    // ends: spans count bytes, places count characters as the lexer does.
    std::string text = "\xEF\xBB\xBF# caf\xC3\xA9\r\nSinus s { offset = curve step hold hold { bar 1 -> 2 tcb(1, 0, 0); 3 -> 4 } }\r\n"
                       "timeline { track { clip s from beat 1 to 2 } }\r\n";
    auto outline = outlineSource(text);
    ASSERT_TRUE(outline) << describe(outline.error());
    ASSERT_EQ(outline->operators.size(), 1u);
    const OutlineOperator& sinus = outline->operators[0];
    // The byte-order mark is not counted, so Sinus on the second line is at column 1.
    EXPECT_EQ(sinus.place, (TextPlace{2, 1}));
    ASSERT_EQ(sinus.parameters.size(), 1u);
    const OutlineCurve& curve = sinus.parameters[0].curves.at(0);
    auto at = [&](TextSpan span) { return text.substr(span.begin, span.end - span.begin); };
    EXPECT_EQ(at(curve.kinds), "step hold hold");
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_EQ(at(curve.keys[0].time), "bar 1");
    EXPECT_EQ(at(curve.keys[0].whole), "bar 1 -> 2 tcb(1, 0, 0)");
    EXPECT_EQ(at(*curve.keys[0].tcb), "tcb(1, 0, 0)");
    EXPECT_FALSE(curve.keys[1].tcb);
    EXPECT_EQ(at(sinus.parameters[0].value), "curve step hold hold { bar 1 -> 2 tcb(1, 0, 0); 3 -> 4 }");
    ASSERT_EQ(outline->clips.size(), 1u);
    // Column 20 is the clip keyword, because "timeline { track { " takes 19 characters.
    EXPECT_EQ(outline->clips[0].place, (TextPlace{3, 20}));
    EXPECT_EQ(at(outline->clips[0].start), "beat 1");
    EXPECT_EQ(at(outline->clips[0].end), "2");
    EXPECT_EQ(placeOf(text, text.find("Sinus")), (TextPlace{2, 1}));
    // "# caf" starts at byte 3, after the byte-order mark. Seven bytes on is the CR after the
    // two-byte é, and counting #, space, c, a, f and é as six characters puts it at column 7.
    EXPECT_EQ(placeOf(text, text.find("# caf") + 7), (TextPlace{1, 7}));
}

// Numbers may stand among the curves of a vector; such a value is outlined
// whole, with no curves of its own, and what follows it is still found.
TEST(SourceOutlineTest, AValueMixingCurvesAndNumbersIsTakenWhole) {
    const std::string curve = "curve linear hold hold { 0 -> 0; 1 -> 8 }";
    const std::string text = "Rect r { size = (" + curve + ", 5) position = (" + curve + ", " + curve + ") }\n"
                             "Rect q { size = (3, " + curve + ") }\n";
    auto outline = outlineSource(text);
    ASSERT_TRUE(outline) << describe(outline.error());
    ASSERT_EQ(outline->operators.size(), 2u);
    const OutlineOperator& r = outline->operators[0];
    ASSERT_EQ(r.parameters.size(), 2u);
    auto at = [&](TextSpan span) { return text.substr(span.begin, span.end - span.begin); };
    // The size value mixes a curve with 5, so it is taken whole with no curves; position holds
    // only curves and lists both; q's (3, curve) is also taken whole.
    EXPECT_EQ(at(r.parameters[0].value), "(" + curve + ", 5)");
    EXPECT_TRUE(r.parameters[0].curves.empty());
    EXPECT_EQ(r.parameters[1].curves.size(), 2u);
    EXPECT_TRUE(outline->operators[1].parameters.at(0).curves.empty());
}

}  // namespace
}  // namespace tarnwick
