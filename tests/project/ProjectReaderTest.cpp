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

// Loads a stream and keeps what it created; the Project's timeline is reset
// around each test because it is process-wide.
class Loaded {
public:
    explicit Loaded(std::span<const uint8_t> bytes, const Settings& settings = Settings())
        : reader(bytes, settings) {
        Project::instance().tracks.clear();
        ok = reader.run();
        operators = reader.takeOperators();
    }
    ~Loaded() {
        Project::instance().tracks.clear();
        Project::instance().setTime(0);
    }

    template <typename T>
    T* at(int32_t index) {
        return dynamic_cast<T*>(reader.operatorAt(index));
    }

    ProjectReader reader;
    bool ok = false;
    std::vector<std::unique_ptr<Operator>> operators;
};

TEST(ProjectReader, EverySampleStreamLoads) {
    for (const auto& sample : test::sampleStreams()) {
        SCOPED_TRACE(sample.name);
        Loaded loaded(sample.bytes);
        EXPECT_TRUE(loaded.ok) << loaded.reader.error().offset << ": " << loaded.reader.error().reason;
        EXPECT_FLOAT_EQ(loaded.reader.progress(), 1.0f);
    }
}

// Every strict prefix of a valid stream is truncated somewhere; the reader
// must say so, never read past the end and never crash.
TEST(ProjectReader, EveryTruncationIsReported) {
    for (const auto& sample : test::sampleStreams()) {
        SCOPED_TRACE(sample.name);
        for (size_t length = 0; length < sample.bytes.size(); ++length) {
            std::vector<uint8_t> prefix(sample.bytes.begin(), sample.bytes.begin() + long(length));
            Loaded loaded(prefix);
            EXPECT_FALSE(loaded.ok) << "prefix of " << length << " bytes";
            EXPECT_LE(loaded.reader.error().offset, length);
        }
    }
}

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
    auto& tracks = Project::instance().tracks;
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

TEST(ProjectReader, LoaderSectionRunsOnItsOwnReceivers) {
    const int32_t receiversBefore = Project::instance().timeReceivers.size();
    Loaded loaded(test::sampleStreams()[4].bytes);
    ASSERT_TRUE(loaded.ok);
    ASSERT_NE(loaded.reader.loaderRoot(), nullptr);
    EXPECT_EQ(loaded.reader.loaderRoot()->typeId(), Multiply::TYPE_ID);
    EXPECT_EQ(loaded.reader.loaderTimeReceivers().size(), 1);
    EXPECT_EQ(Project::instance().timeReceivers.size(), receiversBefore);
    // The main section's table starts again at 1.
    EXPECT_EQ(loaded.reader.lastIndex(), 1);
    EXPECT_EQ(loaded.reader.operatorAt(1)->typeId(), FloatOperator::TYPE_ID);
}

TEST(ProjectReader, ProgressFollowsReadingAndPrecalculation) {
    const auto bytes = test::sampleStreams()[1].bytes;
    ProjectReader reader(bytes, Settings());
    EXPECT_EQ(reader.progress(), 0.0f);

    struct Recorder : LoadingScreen {
        std::vector<float> seen;
        void drawLoadingFrame(const ProjectReader& r) override { seen.push_back(r.progress()); }
    } recorder;
    Project::instance().tracks.clear();
    ProjectReader drawn(bytes, Settings(), &recorder);
    ASSERT_TRUE(drawn.run());
    auto operators = drawn.takeOperators();
    ASSERT_FALSE(recorder.seen.empty());
    EXPECT_EQ(recorder.seen.front(), 0.0f);
    EXPECT_EQ(recorder.seen.back(), 1.0f);
    for (size_t i = 1; i < recorder.seen.size(); ++i) EXPECT_GE(recorder.seen[i], recorder.seen[i - 1]);
    // Three roots: the last precalculated root shows 0.3 + 2 * 0.7 / 3.
    EXPECT_NEAR(recorder.seen[recorder.seen.size() - 2], 0.3 + 2 * 0.7 / 3, 1e-6);
}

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
    s.int32(0);
    tree(s);
    s.int32(int32_t(links.size()));
    for (auto [consumer, producer, position] : links) s.int32(consumer).int32(producer).int32(position);
    if (timeline) timeline(s);
    s.int32(0).int32(0);
    return withLength(s, 0);
}

void twoFloats(StreamBytes& s) { s.int32(2).int32(4).constFloat(1).int32(0).int32(4).constFloat(2).int32(0); }

TEST(ProjectReader, MalformedStreamsAreRejectedWithTheirPlace) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t offset;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"unknown type id", mainSection([](StreamBytes& s) { s.int32(1).int32(3).int32(0); }), 8, "type id 3"},
        {"negative operator count", mainSection([](StreamBytes& s) { s.int32(-2); }), 4, "negative"},
        {"count larger than the stream", mainSection([](StreamBytes& s) { s.int32(1000000); }), 4, "does not fit"},
        {"extra link consumer out of range", mainSection(twoFloats, {{{3, 1, 0}}}), 36, "consumer index 3"},
        {"extra link producer zero", mainSection(twoFloats, {{{1, 0, 0}}}), 40, "producer index 0"},
        {"extra link position beyond the inputs", mainSection(twoFloats, {{{1, 2, 1}}}), 44, "position 1"},
        {"negative extra link position", mainSection(twoFloats, {{{1, 2, -1}}}), 44, "position -1"},
        {"extra link making a cycle", mainSection(twoFloats, {{{1, 2, 0}, {2, 1, 0}}}), 8, "cycle"},
        {"operator reading itself", mainSection(twoFloats, {{{1, 1, 0}}}), 8, "cycle"},
        {"parameter linked to its owner",
         mainSection([](StreamBytes& s) { s.int32(1).int32(50).constFloat(1).constFloat(1).link(1).int32(0); }), 8,
         "cycle"},
        {"float linked to an adapter",
         mainSection([](StreamBytes& s) { s.int32(2).int32(4).link(2).int32(0).int32(5).int32(0); }), 8,
         "not a float node"},
        {"vector linked to a float",
         mainSection([](StreamBytes& s) { s.int32(2).int32(48).link(2).constInt(0).int32(0).int32(4).constFloat(1).int32(0); }),
         8, "adapter with 2 components"},
        {"vector linked to the wrong adapter",
         mainSection([](StreamBytes& s) { s.int32(2).int32(48).link(2).constInt(0).int32(0).int32(6).int32(0); }), 8,
         "adapter with 2 components"},
        {"link to an empty index", mainSection([](StreamBytes& s) { s.int32(1).int32(4).link(77).int32(0); }), 8,
         "holds no operator"},
        {"clip of a missing operator",
         mainSection(twoFloats, {}, [](StreamBytes& s) { s.int32(1).int32(9).fixed(0).fixed(1).fixed(0).fixed(1); }),
         40, "clip operator index 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded(c.bytes);
        ASSERT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.reader.error().offset, c.offset);
        EXPECT_NE(loaded.reader.error().reason.find(c.reasonPart), std::string::npos) << loaded.reader.error().reason;
    }
}

// Clip records are 16 bytes: a long last track must not be mistaken for a
// count that overruns the stream.
TEST(ProjectReader, LongTrackAtTheEndLoads) {
    auto bytes = mainSection(twoFloats, {}, [](StreamBytes& s) {
        s.int32(6);
        for (int i = 0; i < 6; ++i) s.int32(1 + i % 2).fixed(i).fixed(i + 1).fixed(0).fixed(1);
    });
    Loaded loaded(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.reader.error().reason;
    ASSERT_EQ(Project::instance().tracks.size(), 1u);
    EXPECT_EQ(Project::instance().tracks[0]->clips.size(), 6u);
}

TEST(ProjectReader, SettingsReceiverMustBeAFloatNode) {
    StreamBytes s;
    s.int32(0).int32(1).int32(5).int32(0).int32(0).int32(0).int32(1).int32(1);
    Loaded loaded(withLength(s, 0));
    ASSERT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.reader.error().offset, 28u);
}

TEST(ProjectReader, TrailingBytesAreRejected) {
    auto bytes = test::sampleStreams()[0].bytes;
    bytes.push_back(0);
    Loaded loaded(bytes);
    ASSERT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.reader.error().offset, 20u);
}

TEST(ProjectReader, SectionHoldsAtMost9999Operators) {
    for (int32_t count : {9999, 10000}) {
        SCOPED_TRACE(count);
        StreamBytes s;
        s.int32(0).int32(count);
        for (int32_t i = 0; i < count; ++i) s.int32(9).int32(0);
        s.int32(0).int32(0).int32(0);
        Loaded loaded(withLength(s, 0));
        EXPECT_EQ(loaded.ok, count == 9999);
        if (!loaded.ok) {
            EXPECT_EQ(loaded.reader.error().offset, 8u + 9999u * 8u);
        }
    }
}

// Each float reads the previous one twice: one change would cause 2^30
// invalidations, which the reader refuses instead of stalling the player.
TEST(ProjectReader, ExponentialFanOutIsRejected) {
    const int32_t count = 30;
    std::vector<std::array<int32_t, 3>> links;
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
    EXPECT_NE(loaded.reader.error().reason.find("invalidations"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
