/*
 * Checks the warning pass on shows that compile: findWarnings must flag each construct that is
 * surely not meant with exactly one warning, placed at the token at fault, and must stay silent on
 * near misses of the same constructs. findClipsPastMusic is checked on its own against a given
 * music length, including a model whose clip positions were cleared. The docs example must draw no
 * warning at all. Sources are parsed from memory under the name show.tws with folder ".", so
 * warning places name that file.
 */
#include "authoring/SourceWarnings.h"

#include "AuthoringTestSupport.h"
#include "authoring/SourceParser.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Parses and runs findWarnings in one step. A parse failure is recorded as a test failure and
// yields an empty list, so WellFormedShowsHaveNone cannot pass on a source that does not parse.
std::vector<Error> warningsOf(const std::string& source) {
    auto parsed = parseShowSource(source, "show.tws", ".");
    if (!parsed) {
        ADD_FAILURE() << describe(parsed.error());
        return {};
    }
    return findWarnings(*parsed, "show.tws");
}

// Each source compiles (the player would load it) and draws one warning, at
// the construct at fault (a field by its name); the message is checked for
// the words that say why.
TEST(Warnings, NameThePlaceOfWhatIsSurelyNotMeant) {
    // line and column are 1-based and point at the token at fault: in "Layer2D { BitmapToRender {}
    // BitmapToRender {} }" column 29 is the B of the second BitmapToRender, and the curve cases
    // point at the word curve, column 18. words need only appear somewhere in the message.
    struct Case {
        const char* name;
        const char* source;
        int32_t line;
        int32_t column;
        const char* words;
    };
    // The two off-grid cases agree with a grid of 1/1024 s: 0.4762 × 1024 = 487.6 rounds to 488,
    // giving 0.4765625 s, which is 0.3625 ms long each period, and about 126 periods a minute add
    // up to 45.7 ms. Likewise 0.2 × 1024 = 204.8 rounds to 205, giving 0.2001953125 s.
    const Case cases[] = {
        {"input of a kind the operator ignores", "BitmapToRender {\n  Cube {}\n}", 2, 3,
         "reads a bitmap as input 1, not a mesh (Cube)"},
        {"float adapter where a float node is read", "Sinus { Float2Adapter {} }", 1, 9,
         "reads a float node as input 1, not a float adapter"},
        {"more inputs than read", "Layer2D { BitmapToRender {} BitmapToRender {} }", 1, 29,
         "reads 1 input; this BitmapToRender is input 2"},
        {"an input of a class that reads none", "Canvas { width = 4 height = 4 Rect {} }", 1, 31,
         "reads no inputs; this Rect is input 1"},
        {"curve keys out of time order", "Sinus { offset = curve linear hold hold { 0 -> 0; 2 -> 1; 1 -> 0 } }", 1,
         18, "key 3 at 1 s comes after a key at 2 s"},
        {"repeat in seconds off the fixed grid",
         "Sinus { offset = curve linear hold cycle { 0 -> 1; 0.4762 -> 0 } }", 1, 18,
         "repeats every 0.4762 s, stored as 0.4765625 s, so it drifts 45.7 ms a minute"},
        {"oscillation in seconds off the fixed grid, the keys not starting at 0",
         "Sinus { offset = curve step oscillate hold { 0.1 -> 1; 0.3 -> 0 } }", 1, 18,
         "repeats every 0.2 s, stored as 0.2001953125 s"},
        {"curve without keys", "Sinus { offset = curve linear hold hold {} }", 1, 18, "no keys"},
        {"clip ending before it starts", "Sinus s {}\ntimeline { track { clip s from 4 to 2 } }", 2, 20,
         "ends at 2 s, before it starts at 4 s"},
        {"clip with time scale 0", "Sinus s {}\ntimeline { track { clip s from 0 to 2 scale 0 } }", 2, 20,
         "time scale is 0"},
        {"font family that is not installed",
         "Text { fontFamily = \"No Such Family Anywhere\" text = \"a\" Canvas { width = 64 height = 64 } }", 1, 8,
         "'No Such Family Anywhere' is not installed; fontconfig picked '"},
        {"text running off its canvas",
         "Text { fontFamily = \"DejaVu Sans\" size = 100 text = \"Wide words\"\n"
         "  Canvas { width = 64 height = 32 } }",
         1, 46, "runs off its 64 x 32 canvas"},
        {"text starting left of its canvas",
         "Text { fontFamily = \"DejaVu Sans\" position = (-64, 100) size = 40 text = \"Hi\"\n"
         "  Canvas { width = 256 height = 256 } }",
         1, 67, "runs off"},
        {"camera of zero zoom", "Camera {\n  zoom = (1, 0) }", 2, 3, "Camera zoom (1, 0) divides the view by zero"},
        {"camera of zero aspect", "Camera { aspect = 0 }", 1, 10, "Camera aspect 0 makes a view of no width"},
        {"camera of aspect kept at the class default", "Camera { aspect = keep }", 1, 10, "no width"},
        {"transform of zero scale", "SceneTransform { scale = (1, 0, 1) }", 1, 18, "flattens what it holds"},
        {"mesh transform of no scale at all", "MeshTransform { scale = (0, 0, 0) }", 1, 17, "to a point"},
        {"cube of one vertex per axis", "Cube { segments = (1, 1, 1) }", 1, 8,
         "Cube segments (1, 1, 1) count vertices along each axis, and an axis needs 2 for a face"},
        {"plane of no size along z", "Plane { size = (1, 0) }", 1, 9, "no area"},
        {"cube of no size along two axes", "Cube { size = (0, 1, 0) }", 1, 8, "no area"},
        {"sphere of one ring", "Sphere { segments = (16, 1) }", 1, 10, "has no faces"},
        {"cylinder of two vertices around", "Cylinder { segments = (2, 4) }", 1, 12, "fewer than 3 vertices"},
        {"scene between SceneApplyPhysics and its Instancer",
         "SceneApplyPhysics {\n  SceneTransform { Instancer { MeshToScene { Cube {} } PointEmitter {} } }\n"
         "  ConstantForce {} }",
         2, 3, "not a SceneTransform holding one, which it ignores"},
        {"material around the instanced mesh",
         "Instancer {\n  Material { MeshToScene { Cube {} } }\n  PointEmitter {} }", 2, 3,
         "this Material is ignored: an Instancer draws only the meshes"},
        {"transform around the one emitted mesh",
         "Instancer {\n  SceneTransform { MeshToScene { Cube {} } }\n  PointEmitter {} }", 2, 3,
         "placed by its emitter"},
        {"layer in a track before the render target's",
         "Layer2D layer {}\nRenderTarget target {}\n"
         "timeline {\n  track { clip layer from 0 to 4 }\n  track { clip target from 0 to 4 } }",
         4, 11, "before any RenderTarget clip of its time"},
        {"scene in a track after a render target of another time",
         "SceneToRender scene {}\nRenderTarget target {}\n"
         "timeline {\n  track { clip target from 0 to 2 }\n  track { clip scene from 2 to 4 } }",
         5, 11, "before any RenderTarget clip"},
    };
    // Compiling first makes sure each source is one the compiler accepts, so the warning is all
    // that is wrong with it; exactly one warning is required, so a construct must not trip a
    // second check as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(compileShowSource(c.source, "show.tws", ".")) << "the source must compile";
        std::vector<Error> warnings = warningsOf(c.source);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].place.file, "show.tws");
        EXPECT_EQ(warnings[0].place.line, c.line) << warnings[0].message;
        EXPECT_EQ(warnings[0].place.column, c.column) << warnings[0].message;
        EXPECT_NE(warnings[0].message.find(c.words), std::string::npos) << warnings[0].message;
    }
}

// Near misses of the warned cases: three inputs to Merge, two keys at the same 1 s (equal times
// are not out of order), a 0.5 s oscillation on the grid, beat 1 at tempo 126, about the 0.4762 s
// warned of in seconds, a zero-length clip with scale 0.5, default Camera and shapes, one zero
// Cube axis where two are warned, a SceneTransform under a SceneAdd in the Instancer, and a
// Layer2D clip after or without any RenderTarget.
TEST(Warnings, WellFormedShowsHaveNone) {
    const char* sources[] = {
        "Merge { Canvas { width = 4 height = 4 } Rect {} Rect {} }",
        "Sinus { offset = curve linear oscillate cycle { 0.25 -> 0; 0.75 -> 1 } }",
        "tempo 126\nSinus { offset = curve linear cycle cycleOffset { 0 -> 0; beat 1 -> 1 } }",
        "Sinus { offset = curve linear hold hold { 0 -> 0; 1 -> 1; 1 -> 2 } LocalTime {} }",
        "Text { fontFamily = \"DejaVu Sans\" size = 40 text = \"Hi\" Canvas { width = 256 height = 256 } }",
        "Layer2D l { BitmapToRender { Canvas { width = 4 height = 4 } } }\n"
        "timeline { track { clip l from 0 to 0 scale 0.5 } }",
        "Camera {}\nSceneTransform {}\nCube {}\nSphere {}\nPlane {}\nCylinder {}\nCube { size = (1, 0, 1) }",
        "SceneApplyPhysics { Instancer { SceneAdd { SceneTransform { MeshToScene { Cube {} } }\n"
        "  MeshToScene { Cube {} } } PointEmitter {} } ConstantForce {} }",
        "RenderTarget t {}\nLayer2D l {}\ntimeline { track { clip t from 0 to 4 } track { clip l from 1 to 2 } }",
        "Layer2D l {}\ntimeline { track { clip l from 0 to 4 } }",
    };
    // Unlike the cases above these are not compiled first; only the empty warning list is checked.
    for (const char* source : sources) EXPECT_TRUE(warningsOf(source).empty()) << source;
}

// Only those who know the music can tell: a clip that starts at or after its
// end never shows, while one that only runs past it still starts in time.
// A decoded stream has no source positions, so its warning lies in the file.
TEST(Warnings, ClipsStartingAtOrAfterTheMusicsEndAreNamed) {
    // On track 1, a ends at 9 and b starts at 9.5 and runs past a 10 s music end; only track 2's
    // clip, starting at exactly 10 s on the fifth line of the source, is at or after the end.
    const std::string source = "Sinus a {}\nSinus b {}\n"
                               "timeline {\n"
                               "  track { clip a from 0 to 9 clip b from 9.5 to 12 }\n"
                               "  track { clip a from 10 to 11 }\n"
                               "}\n";
    auto parsed = parseShowSource(source, "show.tws", ".");
    ASSERT_TRUE(parsed) << describe(parsed.error());
    std::vector<Error> warnings = findClipsPastMusic(*parsed, 10.0, "show.tws");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].place.line, 5);
    EXPECT_NE(warnings[0].message.find("the clip of a on track 2 starts at 10 s, at or after the end of the music "
                                       "(10.000 s)"),
              std::string::npos)
        << warnings[0].message;
    // Moving the end to 10.001 s clears that clip; moving it to 9.5 s also catches b, which then
    // starts exactly at the end.
    EXPECT_TRUE(findClipsPastMusic(*parsed, 10.001, "show.tws").empty());
    EXPECT_EQ(findClipsPastMusic(*parsed, 9.5, "show.tws").size(), 2u);

    // Clearing every clip's pos gives the model a decoded stream has; the warning must then be
    // placed in the file alone, so its description starts with the file name.
    ShowModel decoded = *parsed;
    for (TrackRecord& track : decoded.tracks) {
        for (ClipRecord& clip : track.clips) clip.pos = {};
    }
    warnings = findClipsPastMusic(decoded, 10.0, "show.bin");
    ASSERT_EQ(warnings.size(), 1u);
    // rfind from position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(describe(warnings[0]).rfind("show.bin: ", 0), 0u) << describe(warnings[0]);
}

// The format's own example is what authors copy: it must be clean.
TEST(Warnings, TheDocsExampleHasNone) {
    // The path is relative to tests/authoring, where the tests run; an empty result stops the test
    // before parsing.
    std::vector<uint8_t> bytes = test::readBinaryFile("../../docs/example.tws");
    ASSERT_FALSE(bytes.empty());
    auto parsed = parseShowSource(std::string(bytes.begin(), bytes.end()), "example.tws", "../../docs");
    ASSERT_TRUE(parsed) << describe(parsed.error());
    for (const Error& warning : findWarnings(*parsed, "example.tws")) ADD_FAILURE() << describe(warning);
}

}  // namespace
}  // namespace tarnwick
