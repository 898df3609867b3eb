/*
 * Tests ProjectReader end to end. Each case either takes a sample stream or builds one byte by
 * byte with StreamBytes and mainSection, reads it into a fresh Project through Loaded, and then
 * checks the loaded graph, timeline, settings and budgets, or the kind and place of the first
 * error. A LoadingScreen subclass passed to the reader sees every drawn frame, so it can record
 * progress or ask to quit while roots are being precalculated. Hand-built streams put single bad
 * fields at known byte offsets, so the reported offset can be checked exactly.
 */
#include "project/ProjectReader.h"

#include "core/FloatNodes.h"
#include "core/Project.h"
#include "support/SampleStreams.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

using test::StreamBytes;
using test::withLength;

// Loads a stream into a project of its own.
class Loaded {
public:
    // Members are initialised in declaration order, not list order: project first, then reader
    // bound to it, then result from run(). The whole stream is therefore read inside construction,
    // and ok only mirrors result.
    explicit Loaded(std::span<const uint8_t> bytes, const Settings& settings = Settings())
        : reader(bytes, settings, project), result(reader.run()) {
        ok = result.has_value();
    }

    // Call only when ok is false; on a successful load result holds no error.
    const Error& error() const { return result.error(); }

    template <typename T>
    T* at(int32_t index) {
        // dynamic_cast yields null when the operator at that index is not a T, so a wrong expected
        // type shows up as a null pointer.
        return dynamic_cast<T*>(reader.operatorAt(index));
    }

    Project project;
    ProjectReader reader;
    Expected<void, Error> result;
    // Set once in the constructor body from result.has_value() and never updated after.
    bool ok = false;
};

// Every sample must load and end with progress at exactly 1.
TEST(ProjectReader, EverySampleStreamLoads) {
    for (const auto& sample : test::sampleStreams()) {
        SCOPED_TRACE(sample.name);
        Loaded loaded(sample.bytes);
        EXPECT_TRUE(loaded.ok) << describe(loaded.error());
        EXPECT_FLOAT_EQ(loaded.reader.progress(), 1.0f);
    }
}

// Every strict prefix of a valid stream is truncated somewhere; the reader
// must say so, never read past the end and never crash.
TEST(ProjectReader, EveryTruncationIsReported) {
    for (const auto& sample : test::sampleStreams()) {
        SCOPED_TRACE(sample.name);
        // length runs from 0 to size - 1, so only strict prefixes are tried. An error offset past
        // length would mean the reader looked beyond the bytes it was given.
        for (size_t length = 0; length < sample.bytes.size(); ++length) {
            std::vector<uint8_t> prefix(sample.bytes.begin(), sample.bytes.begin() + long(length));
            Loaded loaded(prefix);
            EXPECT_FALSE(loaded.ok) << "prefix of " << length << " bytes";
            EXPECT_LE(loaded.error().place.offset, length);
        }
    }
}

// Sample 1 has three roots and eight table entries. Its switch at index 1 gives 256 at quality 0
// and 512 at both 2 and 9.
TEST(ProjectReader, QualitySwitchFollowsTheSettings) {
    const auto samples = test::sampleStreams();
    struct Case {
        int32_t quality;
        float expected;
    };
    for (Case c : {Case{0, 256}, Case{2, 512}, Case{9, 512}}) {
        SCOPED_TRACE(c.quality);
        Settings settings;
        settings.quality = c.quality;
        Loaded loaded(samples[1].bytes, settings);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.reader.roots().size(), 3);
        EXPECT_EQ(loaded.reader.lastIndex(), 8);
        EXPECT_FLOAT_EQ(loaded.at<SwitchFloat>(1)->getValue(), c.expected);
        // #8 receives four settings; vertex-texture support comes last.
        EXPECT_FLOAT_EQ(loaded.at<FloatOperator>(8)->getValue(), 1.0f);
    }
}

TEST(ProjectReader, TimelineCollectsClipReceivers) {
    Loaded loaded(test::sampleStreams()[2].bytes);
    ASSERT_TRUE(loaded.ok);
    // Sample 2 has two tracks. Track 0 holds one clip playing operator 1 and listing operator 2 as
    // its local time. Track 1 holds two clips; the first plays operator 4 from 2 with offset 1.5
    // and scale 0.25, with one animation clock but no local time.
    auto& tracks = loaded.project.tracks;
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(tracks[0]->clips.size(), 1u);
    ASSERT_EQ(tracks[1]->clips.size(), 2u);

    const Clip& sinusClip = *tracks[0]->clips[0];
    EXPECT_EQ(sinusClip.op, loaded.reader.operatorAt(1));
    EXPECT_FLOAT_EQ(sinusClip.end, 10.0f);
    EXPECT_EQ(sinusClip.animationClocks.size(), 1);
    ASSERT_EQ(sinusClip.localTimes.size(), 1);
    EXPECT_EQ(sinusClip.localTimes[0], loaded.reader.operatorAt(2));

    const Clip& floatClip = *tracks[1]->clips[0];
    EXPECT_EQ(floatClip.op, loaded.reader.operatorAt(4));
    EXPECT_FLOAT_EQ(floatClip.start, 2.0f);
    EXPECT_FLOAT_EQ(floatClip.localOffset, 1.5f);
    EXPECT_FLOAT_EQ(floatClip.timeScale, 0.25f);
    EXPECT_EQ(floatClip.animationClocks.size(), 1);
    EXPECT_EQ(floatClip.localTimes.size(), 0);
}

// Sample 3: operator 4 ends up before operator 2 in the inputs of the multiply at index 1, giving
// 24. The noise at 8 gets the multiply as its second input and keeps its range of -1 to 1.
TEST(ProjectReader, ExtraLinksInsertAtTheirPosition) {
    Loaded loaded(test::sampleStreams()[3].bytes);
    ASSERT_TRUE(loaded.ok);
    auto* multiply = loaded.at<Multiply>(1);
    ASSERT_EQ(multiply->inputs.size(), 3);
    EXPECT_EQ(multiply->inputs[0], loaded.reader.operatorAt(4));
    EXPECT_EQ(multiply->inputs[1], loaded.reader.operatorAt(2));
    EXPECT_FLOAT_EQ(multiply->getValue(), 24.0f);

    auto* noise = loaded.at<Noise>(8);
    ASSERT_EQ(noise->inputs.size(), 2);
    EXPECT_EQ(noise->inputs[1], loaded.reader.operatorAt(1));
    EXPECT_EQ(noise->range.getValue().x, -1.0f);
    EXPECT_EQ(noise->range.getValue().y, 1.0f);
}

// The loader section keeps its own root and time receivers, so the project's receivers stay empty.
// The main section's table, indexed from 1 again, holds just one float.
TEST(ProjectReader, LoaderSectionRunsOnItsOwnReceivers) {
    Loaded loaded(test::sampleStreams()[4].bytes);
    ASSERT_TRUE(loaded.ok);
    ASSERT_NE(loaded.reader.loaderRoot(), nullptr);
    EXPECT_EQ(loaded.reader.loaderRoot()->typeId(), Multiply::TYPE_ID);
    EXPECT_EQ(loaded.reader.loaderTimeReceivers().size(), 1);
    EXPECT_EQ(loaded.project.timeReceivers.size(), 0);
    // The main section's table starts again at 1.
    EXPECT_EQ(loaded.reader.lastIndex(), 1);
    EXPECT_EQ(loaded.reader.operatorAt(1)->typeId(), FloatOperator::TYPE_ID);
}

TEST(ProjectReader, ProgressFollowsReadingAndPrecalculation) {
    const auto bytes = test::sampleStreams()[1].bytes;
    Project project;
    // Records progress() on every frame the reader draws.
    struct Recorder : LoadingScreen {
        std::vector<float> seen;
        void drawLoadingFrame(const ProjectReader& r) override { seen.push_back(r.progress()); }
    } recorder;
    ProjectReader drawn(bytes, Settings(), project, &recorder);
    // Before run() nothing has been read, so progress starts at 0.
    EXPECT_EQ(drawn.progress(), 0.0f);
    ASSERT_TRUE(drawn.run());
    ASSERT_FALSE(recorder.seen.empty());
    EXPECT_EQ(recorder.seen.front(), 0.0f);
    EXPECT_EQ(recorder.seen.back(), 1.0f);
    // Progress must never go back between frames.
    for (size_t i = 1; i < recorder.seen.size(); ++i) EXPECT_GE(recorder.seen[i], recorder.seen[i - 1]);
    // Three roots: the last precalculated root shows 0.3 + 2 * 0.7 / 3.
    EXPECT_NEAR(recorder.seen[recorder.seen.size() - 2], 0.3 + 2 * 0.7 / 3, 1e-6);
}

// Escape during loading: the roots not yet precalculated are left alone.
TEST(ProjectReader, AQuitRequestStopsPrecalculation) {
    const auto bytes = test::sampleStreams()[1].bytes;
    Project project;
    struct QuittingScreen : LoadingScreen {
        int frames = 0;
        bool quit = false;
        void drawLoadingFrame(const ProjectReader& r) override {
            ++frames;
            // Asks to quit on the first frame drawn while precalculating, so the reader sees the
            // request before it precalculates any root.
            if (r.precalculating()) quit = true;
        }
        bool quitRequested() const override { return quit; }
    } screen;
    ProjectReader reader(bytes, Settings(), project, &screen);
    Expected<void, Error> run = reader.run();
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind, ErrorKind::QuitRequested) << "a quit is not a stream error";
    // No root was precalculated: the index stays at 0, the load is not done, and the first root is
    // still dirty.
    EXPECT_EQ(reader.precalcIndex(), 0);
    EXPECT_FALSE(reader.done());
    ASSERT_GE(reader.roots().size(), 1);
    EXPECT_TRUE(reader.roots()[0]->isDirty()) << "the first root was precalculated after the quit";
}

// Two floats both start at -1, and the stream lists receivers 2 then 1. After loading, operator 2
// holds the sampling value 4 and operator 1 the aspect ratio; the settings beyond those two are
// not applied.
TEST(ProjectReader, FewerSettingsThanValuesApplyWhatIsThere) {
    StreamBytes s;
    s.int32(0).int32(2).int32(4).constFloat(-1).int32(0).int32(4).constFloat(-1).int32(0);
    s.int32(0).int32(0).int32(2).int32(2).int32(1);
    Settings settings;
    settings.sampling = 4;
    Loaded loaded(withLength(s, 0), settings);
    ASSERT_TRUE(loaded.ok);
    EXPECT_FLOAT_EQ(loaded.at<FloatOperator>(2)->getValue(), 4.0f);
    EXPECT_FLOAT_EQ(loaded.at<FloatOperator>(1)->getValue(), settings.aspectRatio);
}

// Builds a main section: roots, then the given extra-link triples, no
// timeline unless given, no settings.
std::vector<uint8_t> mainSection(const std::function<void(StreamBytes&)>& tree,
                                 std::vector<std::array<int32_t, 3>> links = {},
                                 const std::function<void(StreamBytes&)>& timeline = nullptr) {
    StreamBytes s;
    // The leading 0 comes before the tree, as in the other hand-built streams. The tree writes its
    // operator count and operators, then come the link count, the triples, an optional timeline
    // and the closing zeros.
    s.int32(0);
    tree(s);
    s.int32(int32_t(links.size()));
    for (auto [consumer, producer, position] : links) s.int32(consumer).int32(producer).int32(position);
    if (timeline) timeline(s);
    s.int32(0).int32(0);
    return withLength(s, 0);
}

// Each float here takes 12 bytes. With the leading 0 and the count, the link count falls at byte
// 32, and a first triple's consumer, producer and position at 36, 40 and 44.
void twoFloats(StreamBytes& s) { s.int32(2).int32(4).constFloat(1).int32(0).int32(4).constFloat(2).int32(0); }

TEST(ProjectReader, MalformedStreamsAreRejectedWithTheirPlace) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t offset;
        ErrorKind kind;
        // The operator the error names, by table index, and for a broken
        // link the index it points at; 0 for none.
        int32_t operatorIndex = 0;
        int32_t linkTarget = 0;
    };
    using enum ErrorKind;
    // Offsets are from the start of the stream. Counts are reported at 4, and errors about a whole
    // operator at its start, 8. Field errors point at the field itself, such as 12 for the canvas
    // size or 40 for a clip's operator index, which follows the zero link count at 32 and the
    // track count at 36.
    const Case cases[] = {
        {"unknown type id", mainSection([](StreamBytes& s) { s.int32(1).int32(3).int32(0); }), 8, UnknownType},
        {"negative operator count", mainSection([](StreamBytes& s) { s.int32(-2); }), 4, BadCount},
        {"count larger than the stream", mainSection([](StreamBytes& s) { s.int32(1000000); }), 4, BadCount},
        {"extra link consumer out of range", mainSection(twoFloats, {{{3, 1, 0}}}), 36, BadIndex},
        {"extra link producer zero", mainSection(twoFloats, {{{1, 0, 0}}}), 40, BadIndex},
        {"extra link position beyond the inputs", mainSection(twoFloats, {{{1, 2, 1}}}), 44, BadPosition, 1},
        {"negative extra link position", mainSection(twoFloats, {{{1, 2, -1}}}), 44, BadPosition, 1},
        {"extra link making a cycle", mainSection(twoFloats, {{{1, 2, 0}, {2, 1, 0}}}), 8, BadGraph, 1},
        {"operator reading itself", mainSection(twoFloats, {{{1, 1, 0}}}), 8, BadGraph, 1},
        {"parameter linked to its owner",
         mainSection([](StreamBytes& s) { s.int32(1).int32(50).constFloat(1).constFloat(1).link(1).int32(0); }), 8,
         BadGraph, 1},
        {"float linked to an adapter",
         mainSection([](StreamBytes& s) { s.int32(2).int32(4).link(2).int32(0).int32(5).int32(0); }), 8, BadLink, 1,
         2},
        {"vector linked to a float",
         mainSection([](StreamBytes& s) { s.int32(2).int32(48).link(2).constInt(0).int32(0).int32(4).constFloat(1).int32(0); }),
         8, BadLink, 1, 2},
        {"vector linked to the wrong adapter",
         mainSection([](StreamBytes& s) { s.int32(2).int32(48).link(2).constInt(0).int32(0).int32(6).int32(0); }), 8,
         BadLink, 1, 2},
        {"link to an empty index", mainSection([](StreamBytes& s) { s.int32(1).int32(4).link(77).int32(0); }), 8,
         BadLink, 1, 77},
        {"canvas of a negative size, named as the operator it belongs to",
         mainSection([](StreamBytes& s) { s.int32(1).int32(19).int32(-5).int32(4).byte(0).u32(0).int32(0); }), 12,
         BadValue, 1},
        {"clip of a missing operator",
         mainSection(twoFloats, {}, [](StreamBytes& s) { s.int32(1).int32(9).fixed(0).fixed(1).fixed(0).fixed(1); }),
         40, BadIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded(c.bytes);
        ASSERT_FALSE(loaded.ok);
        const Error& error = loaded.error();
        EXPECT_EQ(error.place.offset, c.offset) << describe(error);
        EXPECT_EQ(error.kind, c.kind) << describe(error);
        EXPECT_EQ(error.place.operatorIndex, c.operatorIndex) << describe(error);
        EXPECT_EQ(error.place.linkTarget, c.linkTarget) << describe(error);
        EXPECT_FALSE(error.message.empty());
        // Whenever an operator is named by index, its class name must be filled in too.
        if (c.operatorIndex != 0) {
            EXPECT_FALSE(error.place.operatorClass.empty());
        }
    }
}

// Clip records are 16 bytes: a long last track must not be mistaken for a
// count that overruns the stream.
TEST(ProjectReader, LongTrackAtTheEndLoads) {
    // One track of six clips, alternating operators 1 and 2, clip i running from i to i + 1.
    auto bytes = mainSection(twoFloats, {}, [](StreamBytes& s) {
        s.int32(6);
        for (int i = 0; i < 6; ++i) s.int32(1 + i % 2).fixed(i).fixed(i + 1).fixed(0).fixed(1);
    });
    Loaded loaded(bytes);
    ASSERT_TRUE(loaded.ok) << describe(loaded.error());
    ASSERT_EQ(loaded.project.tracks.size(), 1u);
    EXPECT_EQ(loaded.project.tracks[0]->clips.size(), 6u);
}

TEST(ProjectReader, SettingsReceiverMustBeAFloatNode) {
    StreamBytes s;
    // One operator, no links and no tracks, then one setting aimed at operator 1. The receiver
    // index is the last field, at byte 28, and is reported there.
    s.int32(0).int32(1).int32(5).int32(0).int32(0).int32(0).int32(1).int32(1);
    Loaded loaded(withLength(s, 0));
    ASSERT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error().place.offset, 28u);
    EXPECT_EQ(loaded.error().kind, ErrorKind::BadReceiver);
    EXPECT_EQ(loaded.error().place.operatorIndex, 1);
}

TEST(ProjectReader, TrailingBytesAreRejected) {
    // Sample 0 is 20 bytes long, so the extra byte at offset 20 is the one reported.
    auto bytes = test::sampleStreams()[0].bytes;
    bytes.push_back(0);
    Loaded loaded(bytes);
    ASSERT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error().place.offset, 20u);
    EXPECT_EQ(loaded.error().kind, ErrorKind::TrailingBytes);
}

TEST(ProjectReader, SectionHoldsAtMost9999Operators) {
    for (int32_t count : {9999, 10000}) {
        SCOPED_TRACE(count);
        StreamBytes s;
        s.int32(0).int32(count);
        // Each operator takes 8 bytes after the 8-byte header. The 10000th therefore starts at 8 +
        // 9999 * 8 = 80000, where the error is expected.
        for (int32_t i = 0; i < count; ++i) s.int32(9).int32(0);
        s.int32(0).int32(0).int32(0);
        Loaded loaded(withLength(s, 0));
        EXPECT_EQ(loaded.ok, count == 9999);
        if (!loaded.ok) {
            EXPECT_EQ(loaded.error().place.offset, 8u + 9999u * 8u);
            EXPECT_EQ(loaded.error().kind, ErrorKind::TooManyOperators);
        }
    }
}

// Each float reads the previous one twice: 2^30 paths lead from the first,
// which forced evaluation or drawing would follow one by one; the reader
// refuses the graph instead of stalling the player.
TEST(ProjectReader, ExponentialFanOutIsRejected) {
    const int32_t count = 30;
    std::vector<std::array<int32_t, 3>> links;
    // Two links from each float to the one before it: 58 links over 29 consumers.
    for (int32_t i = 2; i <= count; ++i) {
        links.push_back({i, i - 1, 0});
        links.push_back({i, i - 1, 0});
    }
    auto bytes = mainSection(
        [&](StreamBytes& s) {
            s.int32(count);
            for (int32_t i = 0; i < count; ++i) s.int32(4).constFloat(1).int32(0);
        },
        links);
    Loaded loaded(bytes);
    ASSERT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error().kind, ErrorKind::BadGraph);
}

// Canvases of 64 x 64 take 16 KiB each: within a 40 KiB budget two load,
// the third is named as the one over it.
TEST(ProjectReader, BitmapsTogetherStayWithinTheProjectsBudget) {
    for (int32_t count : {2, 3}) {
        SCOPED_TRACE(count);
        StreamBytes s;
        s.int32(0).int32(count);
        // Each canvas asks for 64 * 64 * 4 = 16384 bytes. Two hold 32768, within 40960; a third
        // would make 49152, so canvas 3 is named.
        for (int32_t i = 0; i < count; ++i) s.int32(19).int32(64).int32(64).byte(3).int32(0);
        s.int32(0).int32(0).int32(0);
        const auto bytes = withLength(s, 0);
        Project project;
        project.bitmapBytes.setLimit(40 * 1024);
        ProjectReader reader(bytes, Settings(), project);
        Expected<void, Error> run = reader.run();
        ASSERT_EQ(run.has_value(), count == 2);
        if (count == 2) {
            // Only the two loaded canvases count towards what the budget holds.
            EXPECT_EQ(project.bitmapBytes.held(), 2 * 64 * 64 * 4);
            continue;
        }
        EXPECT_EQ(run.error().kind, ErrorKind::BadValue);
        EXPECT_EQ(run.error().place.operatorIndex, 3);
        EXPECT_EQ(run.error().place.operatorClass, "Canvas");
        EXPECT_EQ(run.error().message,
                  "the show's bitmaps would hold more than 40960 bytes; this one asks for 16384 more");
    }
}

// Two multipliers of 3 copies each, within a budget of 5 copies: the
// second (table index 3, after the first and its child) is named.
TEST(ProjectReader, SceneCopiesTogetherStayWithinTheProjectsBudget) {
    StreamBytes s;
    s.int32(0).int32(2);
    // Each record is a multiplier of 3 copies with one child, so each takes two table entries.
    for (int32_t i = 0; i < 2; ++i) s.int32(124).constInt(3).byte(3).byte(3).byte(3).int32(1).int32(120).int32(0);
    s.int32(0).int32(0).int32(0);
    const auto bytes = withLength(s, 0);
    Project project;
    project.sceneCopies.setLimit(5);
    ProjectReader reader(bytes, Settings(), project);
    Expected<void, Error> run = reader.run();
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().place.operatorIndex, 3);
    EXPECT_EQ(run.error().place.operatorClass, "SceneMultiply");
    EXPECT_EQ(run.error().message,
              "the show's scene multipliers would keep more than 5 copies; this one asks for 3 more");
    // The refused request is not added: only the first multiplier's 3 copies are held.
    EXPECT_EQ(project.sceneCopies.held(), 3);
}

// A show reloaded while the old one plays: two projects from one stream,
// each with its own operators, receivers and timeline.
TEST(ProjectReader, TwoProjectsFromOneStreamAreIndependent) {
    const auto bytes = test::sampleStreams()[2].bytes;
    Loaded first(bytes);
    Loaded second(bytes);
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.project.timeReceivers.size(), second.project.timeReceivers.size());
    EXPECT_NE(first.reader.operatorAt(2), second.reader.operatorAt(2));

    // Each project's time reaches only its own LocalTime at index 2, which reads 3 in one and 8 in
    // the other.
    first.project.setTime(3.0f);
    second.project.setTime(8.0f);
    auto* firstClock = first.at<LocalTime>(2);
    auto* secondClock = second.at<LocalTime>(2);
    ASSERT_TRUE(firstClock && secondClock);
    EXPECT_EQ(firstClock->getValue(), 3.0f);
    EXPECT_EQ(secondClock->getValue(), 8.0f);
    EXPECT_EQ(first.project.tracks.size(), 2u);
    EXPECT_EQ(second.project.tracks.size(), 2u);
}

}  // namespace
}  // namespace tarnwick
