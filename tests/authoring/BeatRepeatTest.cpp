// Curves written in bars and beats that repeat stay on the beat over a whole
// show, although a stream's fixed-point times cannot hold a beat's length
// (0.476190 s at 126 BPM): the compiler writes the repeats out as keys.
#include "AuthoringTestSupport.h"

#include "authoring/BeatRepeats.h"
#include "authoring/SourceParser.h"
#include "authoring/SourceWarnings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tarnwick {
namespace {

constexpr double BEAT = 60.0 / 126.0;

// One float node driven by curve, shown by a clip over 81 bars (324 beats)
// of local time starting at offset.
std::string pulseShow(const std::string& curve, const std::string& offset = "0") {
    return "tempo 126\nFloatOperator pulse { value = " + curve +
           " }\ntimeline { track { clip pulse from 0 to bar 81 offset " + offset + " } }";
}

class PulseAt {
public:
    explicit PulseAt(std::span<const uint8_t> stream) : loaded_(stream) {
        EXPECT_TRUE(loaded_.ok) << describe(loaded_.error());
        pulse_ = loaded_.ok ? dynamic_cast<FloatOperator*>(loaded_.reader.operatorAt(1)) : nullptr;
    }

    float operator()(double seconds) {
        loaded_.project.setTime(float(seconds));
        return pulse_ ? pulse_->getValue() : NAN;
    }

    // When the pulse of the given beat first shows: scanned in 0.1 ms steps
    // from half a beat before it.
    double landing(double beats) {
        for (double t = (beats - 0.5) * BEAT; t < (beats + 0.5) * BEAT; t += 0.0001) {
            if ((*this)(t) > 0.5f) return t;
        }
        return INFINITY;
    }

private:
    test::LoadedStream loaded_;
    FloatOperator* pulse_ = nullptr;
};

TEST(BeatRepeats, APulseLandsOnItsBeatFarIntoTheShow) {
    std::vector<uint8_t> stream =
        test::compileOrFail(pulseShow("curve step hold cycle { 0 -> 1; beat 0.25 -> 0; beat 1 -> 0 }"));
    PulseAt pulse(stream);
    for (double beat : {1.0, 64.0, 255.0, 320.0}) {
        SCOPED_TRACE(beat);
        EXPECT_NEAR(pulse.landing(beat), beat * BEAT, 0.002);
    }
}

// Each repeat kind on each side, against the curve's meaning with the
// exact beat; a value off by the tolerance is 2 ms off the beat.
TEST(BeatRepeats, EveryKindOfRepeatKeepsItsShapeOnTheBeat) {
    struct Case {
        const char* name;
        const char* curve;
        const char* offset;
        double beats;
        double expected;
    };
    const Case cases[] = {
        {"cycle after", "curve linear hold cycle { 0 -> 0; beat 1 -> 1 }", "0", 320.25, 0.25},
        {"cycle with offset after", "curve linear hold cycleOffset { 0 -> 0; beat 1 -> 1 }", "0", 320.25, 320.25},
        {"oscillate after, forward", "curve linear hold oscillate { 0 -> 0; beat 1 -> 1 }", "0", 320.25, 0.25},
        {"oscillate after, backward", "curve linear hold oscillate { 0 -> 0; beat 1 -> 1 }", "0", 321.25, 0.75},
        {"a bar with a key inside", "curve linear hold cycle { 0 -> 0; beat 1 -> 1; bar 1 -> 0 }", "0", 322.5, 0.5},
        {"steps oscillating backward hold the earlier key's value",
         "curve step hold oscillate { 0 -> 0; beat 0.5 -> 1; beat 1 -> 2 }", "0", 321.25, 1},
        {"steps oscillating backward, first span", "curve step hold oscillate { 0 -> 0; beat 0.5 -> 1; beat 1 -> 2 }",
         "0", 321.75, 0},
        {"cycle before", "curve linear cycle hold { 0 -> 0; beat 1 -> 1 }", "bar -81", -319.75, 0.25},
        {"cycle with offset before", "curve linear cycleOffset hold { 0 -> 0; beat 1 -> 1 }", "bar -81", -319.75,
         -319.75},
        {"oscillate before", "curve linear oscillate hold { 0 -> 0; beat 1 -> 1 }", "bar -81", -318.75, 0.75},
        {"keys off zero", "curve linear hold cycle { beat 0.5 -> 0; beat 1.5 -> 1 }", "0", 320.75, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = test::compileOrFail(pulseShow(c.curve, c.offset));
        PulseAt pulse(stream);
        EXPECT_NEAR(pulse(c.beats * BEAT), c.expected, 0.002 / BEAT);

        // The written-out keys dump as keys in seconds, which compile back
        // to the same bytes and draw no warning.
        std::string dumped = test::dumpOrFail(stream);
        EXPECT_EQ(dumped.find("beat"), std::string::npos);
        EXPECT_EQ(test::compileOrFail(dumped), stream);
        auto parsed = parseShowSource(dumped, "dumped.tws", ".");
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(findWarnings(*parsed, "dumped.tws").empty());
    }
}

// Only what the timeline can show is written out; the mapper repeats the
// written keys beyond that.
TEST(BeatRepeats, AreWrittenOutAsFarAsTheTimelineShowsTheCurve) {
    auto parsed = parseShowSource(pulseShow("curve linear hold cycle { 0 -> 0; beat 1 -> 1 }"), "show.tws", ".");
    ASSERT_TRUE(parsed);
    CurveTimeSpan span = curveTimeSpan(*parsed);
    EXPECT_DOUBLE_EQ(span.first, 0.0);
    EXPECT_NEAR(span.last, 324 * BEAT, 0.001);
    const CurveRecord& curve = std::get<ParameterValue>(parsed->main.roots[0].fields[0].content).curves[0];
    std::vector<KeyRecord> keys = writtenOutKeys(curve, span);
    ASSERT_GE(keys.size(), 4u);
    EXPECT_GE(keys.back().time / 1024.0, span.last);
    EXPECT_LE(keys[keys.size() - 2].time / 1024.0, span.last);
    // Each key is rounded on its own from its exact beat; a cycle's end and
    // the next one's start share a time, where the ramp jumps back.
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(keys[i].time, std::lround(double((i + 1) / 2) * BEAT * 1024)) << "key " << i;
        ASSERT_EQ(keys[i].value, i % 2 ? 1024 : 0) << "key " << i;
    }
}

// A few words of source must not make a stream without end: a repeat far
// shorter than the timeline is written out only so far, per curve and per
// show.
TEST(BeatRepeats, AreWrittenOutWithinABudget) {
    std::string source = "tempo 126\n";
    for (int i = 0; i < 40; ++i) {
        source += "FloatOperator { value = curve linear hold cycle { 0 -> 0; beat 0.01 -> 1 } }\n";
    }
    source += "Sinus s {}\ntimeline { track { clip s from 0 to 8000 } }";
    auto parsed = parseShowSource(source, "show.tws", ".");
    ASSERT_TRUE(parsed);
    const CurveRecord& curve = std::get<ParameterValue>(parsed->main.roots[0].fields[0].content).curves[0];
    EXPECT_EQ(writtenOutKeys(curve, curveTimeSpan(*parsed)).size(), size_t(1) << 16);

    std::optional<ShowModel> written = writeOutBeatRepeats(*parsed);
    ASSERT_TRUE(written);
    size_t keys = 0;
    for (const OperatorNode& node : written->main.roots) {
        const auto* value = std::get_if<ParameterValue>(&node.fields[0].content);
        if (value && value->tag == ANIMATED_TAG) keys += value->curves[0].keys.size();
    }
    EXPECT_LE(keys, (size_t(1) << 20) + 40 * 2);
    EXPECT_GT(keys, size_t(1) << 19);
}

// A period that is a whole number of fixed units repeats exactly as it is,
// so a tempo whose beats fit the grid changes nothing in the stream.
TEST(BeatRepeats, APeriodOnTheFixedGridStaysAsWritten) {
    std::string seconds = "FloatOperator p { value = curve linear hold cycle { 0 -> 0; 0.5 -> 1 } }\n"
                          "timeline { track { clip p from 0 to 100 } }";
    std::string beats = "tempo 120\nFloatOperator p { value = curve linear hold cycle { 0 -> 0; beat 1 -> 1 } }\n"
                        "timeline { track { clip p from 0 to 100 } }";
    EXPECT_EQ(test::compileOrFail(beats), test::compileOrFail(seconds));
}

// The loading screen's curves run on progress from 0 to 1, not on the music.
TEST(BeatRepeats, LoaderCurvesStayAsWritten) {
    std::string source =
        "tempo 126\nloader { FloatOperator { value = curve linear hold cycle { 0 -> 0; beat 1 -> 1 } } }\n"
        "Sinus s {}\ntimeline { track { clip s from 0 to 100 } }";
    auto parsed = parseShowSource(source, "show.tws", ".");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(writeOutBeatRepeats(*parsed));
}

}  // namespace
}  // namespace tarnwick
