/*
 * Drives EditModel, which opens a show source together with its includes and edits parameters,
 * curve keys, curve modes and clip times as text. It also holds the compiled stream, and it
 * undoes, redoes, saves and checks the disk. The fixture writes SHOW_FILES into a temporary
 * directory for each process and opens main.tws. Tests compare the model's texts, keyed by
 * relative path, with expectations built by withChanges from the original files. Accepted edits
 * must change only the tokens they concern, compile to the same stream after saving, and undo
 * back. Refused edits must leave texts, stream and history untouched. Live changes are checked
 * against a project loaded beforehand.
 */
#include "authoring/EditModel.h"
#include "authoring/ShowFile.h"
#include "core/FloatOperator.h"

#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Mixes the layouts the edits must respect. It has trailing comments, a curve with keys on one
// line, a block with no parameters, one-line child blocks, an include, and clips given in seconds
// and in bars. Counting parent before child, the main section holds nine operators with level at
// @1, so @5 is the Canvas inside box.
constexpr const char* MAIN_SOURCE = R"(# A small show for the edit model.
tempo 120

FloatOperator level { value = 2 }  # the level
Sinus wave {
    amplitude = 1.5   # how high
    frequency = curve linear hold hold { 0 -> 1; 2 -> 3 }  # slow
}
Sinus quiet {}
Rect box {
    color = #ff0000ff
    Canvas { width = 64 height = 32 }
}
Rect frame {
    Canvas { width = 8 height = 8 }
}
include "parts/more.tws"
timeline {
    track { clip wave from 0 to 4 }   # first
    track {
        clip box from bar 1 to bar 2 offset 0
    }
}
)";

// The extra curve has keys on lines of their own, one with tcb and a comment. more's frequency
// curve has a single key, which the tests use both to add a second key and to refuse deleting the
// only one.
constexpr const char* MORE_SOURCE = R"(# The included part
FloatOperator extra {
    value = curve tcb cycle hold {
        0 -> 0
        1 -> 2 tcb(0.5, 0, 0)   # peak
        2 -> 0
    }
}
Sinus more { offset = 0.25 frequency = curve step hold hold { 0 -> 1 } }
)";

// Keys are paths relative to the show directory, in the same form that modelTexts produces.
const std::map<std::string, std::string> SHOW_FILES = {{"main.tws", MAIN_SOURCE}, {"parts/more.tws", MORE_SOURCE}};

// Every text passed here parses as an address, even when no operator has that name, so the
// optional is dereferenced directly.
OperatorAddress named(const char* name) { return *parseOperatorAddress(name); }

// Names the curve held by one operator's parameter, with the last field set to 0.
CurveAddress curveOf(const char* op, const char* parameter) { return {named(op), parameter, 0}; }

// One text change: the first occurrence of before becomes after.
struct TextChange {
    std::string file;
    std::string before;
    std::string after;
};

// files is taken by value, so SHOW_FILES itself stays as written and can serve as the baseline. A
// before that is not found fails the test and leaves the text unchanged.
std::map<std::string, std::string> withChanges(std::map<std::string, std::string> files,
                                               const std::vector<TextChange>& changes) {
    for (const TextChange& change : changes) {
        std::string& text = files.at(change.file);
        size_t at = text.find(change.before);
        EXPECT_NE(at, std::string::npos) << "the fixture has no '" << change.before << "'";
        if (at != std::string::npos) text.replace(at, change.before.size(), change.after);
    }
    return files;
}

class EditModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart. remove_all clears anything left by
        // an earlier run before a test starts.
        directory = fs::temp_directory_path() / ("tarnwick-edit-model-" + std::to_string(getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    void writeFiles(const std::map<std::string, std::string>& files) {
        for (const auto& [name, text] : files) {
            fs::path path = directory / name;
            fs::create_directories(path.parent_path());
            // Binary mode keeps \r\n and other bytes exactly as given, which the line-ending test
            // depends on.
            std::ofstream(path, std::ios::binary) << text;
        }
    }

    std::string onDisk(const std::string& name) const {
        std::ifstream file(directory / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // lexically_relative plus generic_string turns absolute model paths into keys like
    // "parts/more.tws" that compare equal to SHOW_FILES keys.
    std::map<std::string, std::string> modelTexts(const EditModel& model) const {
        std::map<std::string, std::string> texts;
        for (const EditedFile& file : model.files()) {
            texts[file.path.lexically_relative(directory).generic_string()] = file.text;
        }
        return texts;
    }

    // Writes the files, then opens only main.tws. The include is reached through main's include
    // line.
    EditModel openShow(const std::map<std::string, std::string>& files = SHOW_FILES) {
        writeFiles(files);
        auto model = EditModel::open(directory / "main.tws");
        EXPECT_TRUE(model) << describe(model.error());
        return std::move(*model);
    }

    fs::path directory;
};

using Edit = std::function<Expected<EditResult, Error>(EditModel&)>;

TEST_F(EditModelTest, EditsChangeOnlyTheTokensTheyConcern) {
    struct Case {
        const char* name;
        Edit edit;
        std::vector<TextChange> changes;
    };
    // The inserted cases pin placement. An added parameter goes on its own line after the last
    // parameter and its comment, or before the children. In a one-line block it is appended on
    // that line. Spaces around a given value such as " (10, 20) " are dropped.
    const Case cases[] = {
        {"a written parameter, its comment kept",
         [](EditModel& m) { return m.setParameter(named("wave"), "amplitude", "2.5"); },
         {{"main.tws", "amplitude = 1.5   # how high", "amplitude = 2.5   # how high"}}},
        {"a default parameter, on a line of its own after the last one and its comment",
         [](EditModel& m) { return m.setParameter(named("wave"), "offset", "0.5"); },
         {{"main.tws", "{ 0 -> 1; 2 -> 3 }  # slow\n}", "{ 0 -> 1; 2 -> 3 }  # slow\n    offset = 0.5\n}"}}},
        {"a default parameter in an empty block",
         [](EditModel& m) { return m.setParameter(named("quiet"), "amplitude", "1"); },
         {{"main.tws", "Sinus quiet {}", "Sinus quiet { amplitude = 1 }"}}},
        {"a default parameter in a one-line block, by table index",
         [](EditModel& m) { return m.setParameter(named("@5"), "color", "#102030ff"); },
         {{"main.tws", "Canvas { width = 64 height = 32 }", "Canvas { width = 64 height = 32 color = #102030ff }"}}},
        {"a default parameter before the children",
         [](EditModel& m) { return m.setParameter(named("frame"), "size", "(128, 128)"); },
         {{"main.tws", "Rect frame {\n    Canvas", "Rect frame {\n    size = (128, 128)\n    Canvas"}}},
        {"a default vector after the last parameter, before the children",
         [](EditModel& m) { return m.setParameter(named("box"), "position", " (10, 20) "); },
         {{"main.tws", "color = #ff0000ff\n", "color = #ff0000ff\n    position = (10, 20)\n"}}},
        {"a constant becomes a curve",
         [](EditModel& m) { return m.setParameter(named("level"), "value", "curve step hold hold { 0 -> 1 }"); },
         {{"main.tws", "{ value = 2 }  # the level", "{ value = curve step hold hold { 0 -> 1 } }  # the level"}}},
        {"a curve becomes a constant",
         [](EditModel& m) { return m.setParameter(named("wave"), "frequency", "4"); },
         {{"main.tws", "frequency = curve linear hold hold { 0 -> 1; 2 -> 3 }  # slow", "frequency = 4  # slow"}}},
        {"a link written in, inside an include",
         [](EditModel& m) { return m.setParameter(named("more"), "amplitude", "link level"); },
         {{"parts/more.tws", "{ 0 -> 1 } }", "{ 0 -> 1 } amplitude = link level }"}}},
        {"a written parameter inside an include",
         [](EditModel& m) { return m.setParameter(named("more"), "offset", "-1"); },
         {{"parts/more.tws", "offset = 0.25", "offset = -1"}}},
        {"a key added between two",
         [](EditModel& m) { return m.addKey(curveOf("wave", "frequency"), {"1", "5", {}}); },
         {{"main.tws", "{ 0 -> 1; 2 -> 3 }", "{ 0 -> 1; 1 -> 5; 2 -> 3 }"}}},
        {"a key added after the last",
         [](EditModel& m) { return m.addKey(curveOf("wave", "frequency"), {"3", "0", {}}); },
         {{"main.tws", "{ 0 -> 1; 2 -> 3 }", "{ 0 -> 1; 2 -> 3; 3 -> 0 }"}}},
        {"a key added before the first, in beats",
         [](EditModel& m) { return m.addKey(curveOf("wave", "frequency"), {"beat -1", "0", {}}); },
         {{"main.tws", "{ 0 -> 1; 2 -> 3 }", "{ beat -1 -> 0; 0 -> 1; 2 -> 3 }"}}},
        {"a key added to keys on lines of their own, the comment staying with its key",
         [](EditModel& m) { return m.addKey(curveOf("extra", "value"), {"1.5", "1", {{"0", "0.5", "0"}}}); },
         {{"parts/more.tws", "# peak\n", "# peak\n        1.5 -> 1 tcb(0, 0.5, 0)\n"}}},
        {"a key added to a curve of one key",
         [](EditModel& m) { return m.addKey(curveOf("more", "frequency"), {"2", "3", {}}); },
         {{"parts/more.tws", "{ 0 -> 1 }", "{ 0 -> 1; 2 -> 3 }"}}},
        {"a key moved in time",
         [](EditModel& m) { return m.setKey(curveOf("wave", "frequency"), 1, {"2.5", {}, {}}); },
         {{"main.tws", "2 -> 3 }", "2.5 -> 3 }"}}},
        {"a key's value, its tcb and comment kept",
         [](EditModel& m) { return m.setKey(curveOf("extra", "value"), 1, {{}, "4", {}}); },
         {{"parts/more.tws", "1 -> 2 tcb(0.5, 0, 0)   # peak", "1 -> 4 tcb(0.5, 0, 0)   # peak"}}},
        {"a key given tcb",
         [](EditModel& m) { return m.setKey(curveOf("wave", "frequency"), 0, {{}, {}, {{"1", "0", "-1"}}}); },
         {{"main.tws", "{ 0 -> 1; 2", "{ 0 -> 1 tcb(1, 0, -1); 2"}}},
        {"a key deleted from a line of its own",
         [](EditModel& m) { return m.deleteKey(curveOf("extra", "value"), 2); },
         {{"parts/more.tws", "        2 -> 0\n", ""}}},
        {"a key deleted among others on a line",
         [](EditModel& m) { return m.deleteKey(curveOf("wave", "frequency"), 0); },
         {{"main.tws", "{ 0 -> 1; 2 -> 3 }", "{ 2 -> 3 }"}}},
        {"the last key of a line deleted",
         [](EditModel& m) { return m.deleteKey(curveOf("wave", "frequency"), 1); },
         {{"main.tws", "{ 0 -> 1; 2 -> 3 }", "{ 0 -> 1; }"}}},
        {"a curve's interpolation and mapping after",
         [](EditModel& m) { return m.setCurveModes(curveOf("wave", "frequency"), {"step", {}, "cycle"}); },
         {{"main.tws", "curve linear hold hold", "curve step hold cycle"}}},
        {"a clip's start and end, its comment kept",
         [](EditModel& m) { return m.setClipTimes({0, 0}, "1", "5"); },
         {{"main.tws", "clip wave from 0 to 4 }   # first", "clip wave from 1 to 5 }   # first"}}},
        {"a clip moved in bars and beats, its offset kept",
         [](EditModel& m) { return m.setClipTimes({1, 0}, "bar 2", "bar 3 beat 2"); },
         {{"main.tws", "from bar 1 to bar 2 offset 0", "from bar 2 to bar 3 beat 2 offset 0"}}},
        {"a clip's end alone",
         [](EditModel& m) { return m.setClipTimes({0, 0}, std::nullopt, "3.5"); },
         {{"main.tws", "from 0 to 4 }", "from 0 to 3.5 }"}}},
    };
    // openShow rewrites SHOW_FILES for every case, so each case starts from the same texts on disk
    // and in the model.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditModel model = openShow();
        auto edited = c.edit(model);
        ASSERT_TRUE(edited) << describe(edited.error());
        std::map<std::string, std::string> expected = withChanges(SHOW_FILES, c.changes);
        EXPECT_EQ(modelTexts(model), expected);
        // Only the file edited counts as changed.
        for (const EditedFile& file : model.files()) {
            std::string name = file.path.lexically_relative(directory).generic_string();
            // changed must be true exactly for the file whose expected text differs from the
            // original.
            EXPECT_EQ(file.changed, SHOW_FILES.at(name) != expected.at(name)) << name;
        }
        // The edited source, saved and compiled afresh, is the stream the
        // model holds.
        auto saved = model.save();
        ASSERT_TRUE(saved) << describe(saved.error());
        // Every case touches one file, so one file is written.
        EXPECT_EQ(saved->written.size(), 1u);
        for (const auto& [name, text] : expected) EXPECT_EQ(onDisk(name), text) << name;
        auto fresh = readShowFile(directory / "main.tws");
        ASSERT_TRUE(fresh) << describe(fresh.error());
        // Compiling the saved files from scratch must give the bytes the model already holds,
        // which shows that its stream follows its text.
        EXPECT_EQ(fresh->stream, std::vector<uint8_t>(model.stream().begin(), model.stream().end()));
        // Undo gives back the original bytes.
        ASSERT_TRUE(model.undo());
        // A single undo must restore every file text exactly, comments and spacing included.
        EXPECT_EQ(modelTexts(model), SHOW_FILES);
    }
}

TEST_F(EditModelTest, WrittenInParametersFollowTheFilesLineEndsAndIndentation) {
    // CRLF line ends and tab indentation. Inserted lines must copy both.
    const std::string source = "Sinus wave {\r\n\tamplitude = 1\r\n}\r\nRect r {\r\n}\r\n";
    EditModel model = openShow({{"main.tws", source}});
    ASSERT_TRUE(model.setParameter(named("wave"), "offset", "2"));
    ASSERT_TRUE(model.setParameter(named("r"), "color", "#ffffffff"));
    // The empty block "Rect r {\r\n}" receives its new line inside the braces, indented with a tab
    // like wave's parameters.
    EXPECT_EQ(model.files()[0].text,
              "Sinus wave {\r\n\tamplitude = 1\r\n\toffset = 2\r\n}\r\nRect r {\r\n\tcolor = #ffffffff\r\n}\r\n");
}

TEST_F(EditModelTest, RefusedEditsChangeNothing) {
    struct Case {
        const char* name;
        Edit edit;
        ErrorKind kind;
        // Expected in the whole message, place first.
        std::string message;
    };
    const Case cases[] = {
        {"an unknown operator", [](EditModel& m) { return m.setParameter(named("nobody"), "value", "1"); },
         ErrorKind::BadName, "main.tws: no operator is named 'nobody' in the main section"},
        {"a table index past the last operator",
         [](EditModel& m) { return m.setParameter(named("@99"), "value", "1"); }, ErrorKind::BadName,
         "has no operator @99 (it has 9)"},
        {"an unknown parameter, as the compiler says it",
         [](EditModel& m) { return m.setParameter(named("wave"), "amplitud", "1"); }, ErrorKind::BadSyntax,
         "main.tws:5:1: Sinus has no parameter 'amplitud' (it has amplitude, frequency, offset)"},
        {"a vector for a number, at the value",
         [](EditModel& m) { return m.setParameter(named("wave"), "amplitude", "(1, 2)"); }, ErrorKind::BadSyntax,
         "main.tws:6:17: 'amplitude' takes a number"},
        {"a colour for a vector", [](EditModel& m) { return m.setParameter(named("box"), "position", "#ff0000ff"); },
         ErrorKind::BadSyntax, "'position' takes 2 integers"},
        {"a number out of range inside an include",
         [](EditModel& m) { return m.setParameter(named("more"), "offset", "9000"); }, ErrorKind::BadSyntax,
         "parts/more.tws:9:23: 9000 is outside what a fixed can hold"},
        {"a link to nobody", [](EditModel& m) { return m.setParameter(named("wave"), "offset", "link nobody"); },
         ErrorKind::BadName, "nobody"},
        {"more than one value", [](EditModel& m) { return m.setParameter(named("wave"), "amplitude", "1 Sinus {}"); },
         ErrorKind::BadSyntax, "main.tws:6:17: '1 Sinus {}' is not one value for 'amplitude'"},
        {"a value that comments out the rest of the line",
         [](EditModel& m) { return m.setParameter(named("level"), "value", "1 # }"); }, ErrorKind::BadSyntax, ""},
        {"no value", [](EditModel& m) { return m.setParameter(named("wave"), "amplitude", "  "); },
         ErrorKind::BadUsage, "no value given"},
        {"a key moved past its neighbour",
         [](EditModel& m) { return m.setKey(curveOf("wave", "frequency"), 0, {"5", {}, {}}); }, ErrorKind::BadValue,
         "increasing time"},
        {"a key where there is one", [](EditModel& m) { return m.addKey(curveOf("wave", "frequency"), {"2", "1", {}}); },
         ErrorKind::BadValue, "has a key at 2 s already"},
        {"a key that is not one", [](EditModel& m) { return m.addKey(curveOf("wave", "frequency"), {"1", "2; 3 -> 4", {}}); },
         ErrorKind::BadSyntax, "is not one key"},
        {"a key's value that is no number",
         [](EditModel& m) { return m.setKey(curveOf("wave", "frequency"), 0, {{}, "high", {}}); }, ErrorKind::BadSyntax,
         "expected a number"},
        {"a key past the last", [](EditModel& m) { return m.deleteKey(curveOf("wave", "frequency"), 2); },
         ErrorKind::BadUsage, "has 2 keys, not a key 2"},
        {"the only key", [](EditModel& m) { return m.deleteKey(curveOf("more", "frequency"), 0); },
         ErrorKind::BadUsage, "at least one key"},
        {"a key of a constant", [](EditModel& m) { return m.addKey(curveOf("wave", "amplitude"), {"1", "1", {}}); },
         ErrorKind::BadUsage, "'amplitude' holds no curve"},
        {"an unknown mapping", [](EditModel& m) { return m.setCurveModes(curveOf("wave", "frequency"), {{}, "wobbly", {}}); },
         ErrorKind::BadSyntax, "expected a mapping before the first key"},
        {"two words for one mapping",
         [](EditModel& m) { return m.setCurveModes(curveOf("wave", "frequency"), {"linear hold", {}, {}}); },
         ErrorKind::BadSyntax, ""},
        {"a clip ending before it starts", [](EditModel& m) { return m.setClipTimes({0, 0}, "5", std::nullopt); },
         ErrorKind::BadValue, "before it starts"},
        {"a clip time that is no time", [](EditModel& m) { return m.setClipTimes({0, 0}, "soon", std::nullopt); },
         ErrorKind::BadSyntax, "expected a number"},
        {"a clip that is not there", [](EditModel& m) { return m.setClipTimes({2, 0}, "1", std::nullopt); },
         ErrorKind::BadUsage, "no clip 0 on track 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditModel model = openShow();
        // A copy is needed because model.stream() is compared again after the refused edit.
        std::vector<uint8_t> stream(model.stream().begin(), model.stream().end());
        auto edited = c.edit(model);
        ASSERT_FALSE(edited);
        EXPECT_EQ(edited.error().kind, c.kind) << describe(edited.error());
        EXPECT_NE(describe(edited.error()).find(c.message), std::string::npos) << describe(edited.error());
        EXPECT_EQ(modelTexts(model), SHOW_FILES);
        EXPECT_EQ(std::vector<uint8_t>(model.stream().begin(), model.stream().end()), stream);
        // A refused edit leaves no entry to undo.
        EXPECT_FALSE(model.canUndo());
        for (const EditedFile& file : model.files()) EXPECT_FALSE(file.changed);
    }
}

TEST_F(EditModelTest, UndoAndRedoWalkEveryEditBackToTheOriginalBytes) {
    EditModel model = openShow();
    std::vector<uint8_t> original(model.stream().begin(), model.stream().end());
    const Edit edits[] = {
        [](EditModel& m) { return m.setParameter(named("wave"), "offset", "0.5"); },
        [](EditModel& m) { return m.addKey(curveOf("extra", "value"), {"1.5", "1", {}}); },
        [](EditModel& m) { return m.setClipTimes({1, 0}, "bar 2", std::nullopt); },
        [](EditModel& m) { return m.deleteKey(curveOf("wave", "frequency"), 0); },
        [](EditModel& m) { return m.setParameter(named("more"), "offset", "curve linear hold hold { 0 -> 0 }"); },
    };
    // states[0] is the original text. Each accepted edit pushes the texts that follow it, so
    // states[i] is the result of the first i edits.
    std::vector<std::map<std::string, std::string>> states = {modelTexts(model)};
    for (const Edit& edit : edits) {
        auto done = edit(model);
        ASSERT_TRUE(done) << describe(done.error());
        states.push_back(modelTexts(model));
    }
    // Undo walks from the last state back to states[0], checking every step in between.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.undo());
        EXPECT_EQ(modelTexts(model), states[i - 1]) << "undo to state " << i - 1;
    }
    EXPECT_FALSE(model.canUndo());
    // With nothing left to undo, undo reports failure instead of doing nothing silently.
    EXPECT_FALSE(model.undo());
    EXPECT_EQ(std::vector<uint8_t>(model.stream().begin(), model.stream().end()), original);
    for (const EditedFile& file : model.files()) EXPECT_FALSE(file.changed);
    // Redo replays the same states forward, and each must match what the edit produced.
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(model.redo());
        EXPECT_EQ(modelTexts(model), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(model.canRedo());
    // A new edit after an undo drops what could be redone.
    ASSERT_TRUE(model.undo());
    // A new edit after an undo clears the redo history.
    ASSERT_TRUE(model.setParameter(named("quiet"), "offset", "1"));
    EXPECT_FALSE(model.canRedo());
}

Operator* projectOperator(test::LoadedStream& loaded, int32_t index) {
    // The project owns the operator. The pointer is only borrowed for comparisons.
    return loaded.project.operators()[size_t(index)].get();
}

TEST_F(EditModelTest, ConstantEditsReachTheLoadedProjectWithoutARecompile) {
    std::map<std::string, std::string> files = SHOW_FILES;
    // A loader's operators come first in the project.
    files["main.tws"] += "loader { Layer2D { BitmapToRender { Canvas { width = 4 height = 4 } } } }\n";
    EditModel model = openShow(files);
    test::LoadedStream loaded(model.stream());
    ASSERT_TRUE(loaded.ok) << describe(loaded.error());
    ASSERT_EQ(model.projectIndexOf(named("wave")), 3 + 1);
    ASSERT_EQ(model.projectIndexOf(named("loader.@2")), 1);

    // projectOperator and parameter locate the value, with parameter -1 meaning the operator's own
    // value. units holds one entry per component. The cases show numbers stored as 1024 per unit,
    // so 2.5 gives 2560 and -0.25 gives -256. Sinus amplitude is parameter 0 and offset is 2.
    struct Case {
        const char* name;
        Edit edit;
        bool live;
        LiveChange change;
        // Undo is live where the value before was a constant.
        bool undoLive;
    };
    // A default written in has undoLive false, because its undo removes the line instead of
    // restoring a constant.
    const Case cases[] = {
        {"a written number", [](EditModel& m) { return m.setParameter(named("wave"), "amplitude", "2.5"); }, true,
         {4, 0, {2560}}, true},
        {"a default number written in", [](EditModel& m) { return m.setParameter(named("wave"), "offset", "-0.25"); },
         true, {4, 2, {-256}}, false},
        {"a float node's own value", [](EditModel& m) { return m.setParameter(named("level"), "value", "3"); }, true,
         {3, -1, {3072}}, true},
        {"a colour", [](EditModel& m) { return m.setParameter(named("box"), "color", "#01020304"); }, true,
         {6, 2, {1, 2, 3, 4}}, true},
        {"a default vector", [](EditModel& m) { return m.setParameter(named("box"), "position", "(7, -8)"); }, true,
         {6, 0, {7, -8}}, false},
        {"a curve replaced by a constant",
         [](EditModel& m) { return m.setParameter(named("wave"), "frequency", "4"); }, false, {}, false},
        {"a constant replaced by a link", [](EditModel& m) { return m.setParameter(named("wave"), "amplitude", "link level"); },
         false, {}, false},
        {"stored data", [](EditModel& m) { return m.setParameter(named("@7"), "width", "32"); }, false, {}, false},
        {"a curve key", [](EditModel& m) { return m.setKey(curveOf("wave", "frequency"), 0, {{}, "2", {}}); }, false,
         {}, false},
        {"a clip", [](EditModel& m) { return m.setClipTimes({0, 0}, "1", std::nullopt); }, false, {}, false},
    };
    // The changed project holds what a project of the model's stream holds,
    // component by component.
    auto expectAsCompiled = [&](const LiveChange& change) {
        // Loads the model's current stream afresh, to compare what the compiler makes with the
        // project that was patched live.
        test::LoadedStream fresh(model.stream());
        ASSERT_TRUE(fresh.ok);
        Operator* live = projectOperator(loaded, change.projectOperator);
        Operator* compiled = projectOperator(fresh, change.projectOperator);
        // A parameter index below zero means the change targets the operator itself, as with
        // level's own value.
        Operator* liveParameter = change.parameter < 0 ? live : live->parameters[change.parameter];
        Operator* freshParameter = change.parameter < 0 ? compiled : compiled->parameters[change.parameter];
        std::vector<Operator*> liveParts = {liveParameter};
        std::vector<Operator*> freshParts = {freshParameter};
        // A change of several units addresses the components of a vector or colour, so each
        // component operator is compared in turn.
        if (change.units.size() > 1) {
            liveParts.assign(liveParameter->parameters.begin(), liveParameter->parameters.end());
            freshParts.assign(freshParameter->parameters.begin(), freshParameter->parameters.end());
        }
        for (size_t i = 0; i < liveParts.size(); ++i) {
            // Components are either FloatOperator or IntOperator, so whatever is not a float is
            // read as an int.
            if (auto* number = dynamic_cast<FloatOperator*>(liveParts[i])) {
                EXPECT_EQ(number->value, dynamic_cast<FloatOperator*>(freshParts[i])->value);
            } else {
                EXPECT_EQ(dynamic_cast<IntOperator*>(liveParts[i])->value,
                          dynamic_cast<IntOperator*>(freshParts[i])->value);
            }
        }
    };
    // Each case is undone right away, so the model's text returns to the original before the next
    // case. The loaded project tracks it only through the live changes applied here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.edit(model);
        ASSERT_TRUE(result) << describe(result.error());
        // Curves, links, stored data, keys and clips need a recompile, so they must not be offered
        // as live changes.
        ASSERT_EQ(result->live, c.live);
        if (c.live) {
            EXPECT_EQ(result->change.projectOperator, c.change.projectOperator);
            EXPECT_EQ(result->change.parameter, c.change.parameter);
            EXPECT_EQ(result->change.units, c.change.units);
            EXPECT_TRUE(applyLiveChange(loaded.project, result->change));
            expectAsCompiled(result->change);
        }
        auto undone = model.undo();
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->live, c.undoLive);
        if (undone->live) {
            EXPECT_TRUE(applyLiveChange(loaded.project, undone->change));
            expectAsCompiled(undone->change);
        }
    }
    // A change for another show is refused, not applied.
    EXPECT_FALSE(applyLiveChange(loaded.project, {999, 0, {1}}));
    EXPECT_FALSE(applyLiveChange(loaded.project, {4, 7, {1}}));
    EXPECT_FALSE(applyLiveChange(loaded.project, {6, 0, {1, 2, 3}}));
}

TEST_F(EditModelTest, SavingKeepsAVersionChangedMeanwhileOnDiskBesideIt) {
    EditModel model = openShow();
    ASSERT_TRUE(model.setParameter(named("more"), "offset", "1"));
    std::string theirs = std::string(MORE_SOURCE) + "Sinus theirs {}\n";
    writeFiles({{"parts/more.tws", theirs}});
    // more.tws has an unsaved edit and changed on disk too, so checkDisk reports a conflict and
    // reloads nothing.
    auto looked = model.checkDisk();
    ASSERT_TRUE(looked) << describe(looked.error());
    EXPECT_TRUE(looked->reloaded.empty());
    ASSERT_EQ(looked->conflicts.size(), 1u);

    auto saved = model.save();
    ASSERT_TRUE(saved) << describe(saved.error());
    ASSERT_EQ(saved->keptBeside.size(), 1u);
    // Saving moves the disk version to a .theirs file beside the include and writes the model's
    // version under the original name.
    EXPECT_EQ(saved->keptBeside[0], (directory / "parts/more.tws.theirs").string());
    EXPECT_EQ(onDisk("parts/more.tws.theirs"), theirs);
    EXPECT_EQ(onDisk("parts/more.tws"), withChanges(SHOW_FILES, {{"parts/more.tws", "0.25", "1"}})["parts/more.tws"]);
    // main.tws had no changes, so it is not rewritten.
    EXPECT_EQ(onDisk("main.tws"), MAIN_SOURCE);
    // Nothing is written twice.
    auto again = model.save();
    // A second save finds nothing changed and writes no file.
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->written.empty());
    // The first save wrote only the include.
    EXPECT_EQ(saved->written, std::vector<std::string>{(directory / "parts/more.tws").string()});
}

TEST_F(EditModelTest, AFileChangedOnlyOnDiskIsReloadedAndEditsElsewhereStay) {
    EditModel model = openShow();
    ASSERT_TRUE(model.setParameter(named("wave"), "amplitude", "3"));
    std::string changed = std::string(MORE_SOURCE) + "Sinus added {}\n";
    writeFiles({{"parts/more.tws", changed}});
    // Only main.tws was edited. The changed include is reloaded instead of being reported as a
    // conflict.
    auto looked = model.checkDisk();
    ASSERT_TRUE(looked) << describe(looked.error());
    ASSERT_EQ(looked->reloaded.size(), 1u);
    EXPECT_TRUE(looked->conflicts.empty());
    std::map<std::string, std::string> texts = modelTexts(model);
    EXPECT_EQ(texts["parts/more.tws"], changed);
    EXPECT_NE(texts["main.tws"].find("amplitude = 3 "), std::string::npos);
    // The reloaded file is recompiled, so an operator it newly declares becomes addressable.
    EXPECT_TRUE(model.projectIndexOf(named("added")).has_value());
    // A reloaded show that no longer compiles changes nothing.
    writeFiles({{"parts/more.tws", "Sinus broken {"}});
    // A reload that no longer compiles is refused, and the model keeps its previous texts.
    auto broken = model.checkDisk();
    ASSERT_FALSE(broken);
    EXPECT_EQ(modelTexts(model), texts);
}

TEST_F(EditModelTest, ACompiledStreamIsNotOpened) {
    // A four-byte binary file stands in the place of a source file here.
    writeFiles({{"show.bin", std::string("\0\0\0\0", 4)}});
    auto model = EditModel::open(directory / "show.bin");
    ASSERT_FALSE(model);
    EXPECT_NE(describe(model.error()).find("only a show source can be edited"), std::string::npos);
}

TEST_F(EditModelTest, OperatorAddressesAreNamesOrTableIndices) {
    struct Case {
        const char* text;
        bool valid;
        std::string name;
        int32_t index;
        bool loader;
    };
    // @0 is refused, so table indices start at 1. "@" has no digits, and "1st" starts with a
    // digit. @12345678901 is past 2147483647, the largest int32_t. A loader. prefix sets loader
    // and keeps either form after it.
    const Case cases[] = {
        {"wave", true, "wave", 0, false},   {"@12", true, "", 12, false},   {"loader.bar", true, "bar", 0, true},
        {"loader.@1", true, "", 1, true},   {"@0", false, "", 0, false},    {"@", false, "", 0, false},
        {"two words", false, "", 0, false}, {"1st", false, "", 0, false},   {"", false, "", 0, false},
        {"@12345678901", false, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto address = parseOperatorAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid);
        // Invalid texts give no address, so only valid ones have their fields checked.
        if (!address) continue;
        EXPECT_EQ(address->name, c.name);
        EXPECT_EQ(address->index, c.index);
        EXPECT_EQ(address->loader, c.loader);
    }
}

}  // namespace
}  // namespace tarnwick
