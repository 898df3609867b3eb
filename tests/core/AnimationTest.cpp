// Tests of keyframe curves: curve records, the interpolators, the TCB
// tangents, the out-of-range mappers, and when a curve passes a change on.
#include "core/Animation.h"
#include "core/Project.h"
#include "core/StreamReader.h"

#include "CoreTestSupport.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick {
namespace {

using test::keysOf;
using test::StreamBytes;

// The values the curve record stores for the interpolator and mapper kinds. The "before" mapper
// handles times before the first key and the "after" mapper times past the last key.
enum Interpolator : int32_t { LINEAR = 0, TCB = 1, CONSTANT = 2 };
enum Mapper : int32_t { HOLD = 0, CYCLE = 1, CYCLE_WITH_OFFSET = 2, OSCILLATE = 3 };

// An animation read at the times its own clock is set to.
class Curve {
public:
    // The clock, appended as the only input, is the time the animation evaluates at.
    Curve(int32_t interpolator, int32_t before, int32_t after, const AnimationKeys& keys) {
        animation.setCurve(interpolator, before, after, keys);
        animation.appendInput(&clock);
    }
    float at(float t) {
        clock.setValue(t);
        return animation.getValue();
    }

    FloatOperator clock;
    AnimationOperator animation;
};

TEST(CurveRecord, LoadsKindsAndKeysInStreamOrder) {
    StreamBytes bytes;
    // Four int32 fields come first: interpolator, before, after and a key count of 2. Each key
    // follows as five fixed values: time, value, tension, continuity and bias.
    bytes.int32(TCB).int32(CYCLE_WITH_OFFSET).int32(OSCILLATE).int32(2);
    bytes.fixed(0.5).fixed(-3).fixed(0.25).fixed(-0.5).fixed(1);
    bytes.fixed(2).fixed(4).fixed(0).fixed(0).fixed(0);
    bytes.byte(0xEE);
    StreamReader stream(bytes.span());
    AnimationOperator animation;
    animation.load(stream);

    EXPECT_FALSE(stream.failed());
    // 16 bytes of head plus 15 per key means each fixed value takes 3 bytes; the 0xEE byte is left
    // unread.
    EXPECT_EQ(stream.offset(), 16u + 2 * 15);
    EXPECT_EQ(animation.interpolatorKind, TCB);
    EXPECT_EQ(animation.beforeKind, CYCLE_WITH_OFFSET);
    EXPECT_EQ(animation.afterKind, OSCILLATE);
    // Tangents are not in the record; they stay 0 until the TCB preparation fills them.
    EXPECT_FALSE(animation.prepared);
    ASSERT_EQ(animation.keys.size(), 2);
    const AnimationKey& key = animation.keys[0];
    EXPECT_EQ(key.time, 0.5f);
    EXPECT_EQ(key.value, -3.0f);
    EXPECT_EQ(key.tension, 0.25f);
    EXPECT_EQ(key.continuity, -0.5f);
    EXPECT_EQ(key.bias, 1.0f);
    EXPECT_EQ(key.inTangent, 0.0f);
    EXPECT_EQ(key.outTangent, 0.0f);
    EXPECT_EQ(animation.keys[1].time, 2.0f);
    EXPECT_EQ(animation.keys[1].value, 4.0f);
    EXPECT_EQ(animation.typeId(), 1);
}

TEST(CurveRecord, KeyCountBeyondTheStreamFailsAtTheCount) {
    StreamBytes bytes;
    bytes.int32(LINEAR).int32(HOLD).int32(HOLD).int32(3);
    bytes.fixed(0).fixed(1).fixed(0).fixed(0).fixed(0);
    bytes.fixed(1).fixed(2).fixed(0).fixed(0).fixed(0);
    StreamReader stream(bytes.span());
    AnimationOperator animation;
    animation.value = 42.0f;
    animation.load(stream);
    ASSERT_TRUE(stream.failed());
    // Offset 12 is where the count begins, after three int32 fields. A count of 3 with only two
    // keys present is reported there, not at the end of the data.
    EXPECT_EQ(stream.error().place.offset, 12u);
    EXPECT_TRUE(animation.keys.empty());
    animation.invalidate();
    // No key survives the failed load, and with none the evaluation leaves the earlier 42.
    EXPECT_EQ(animation.getValue(), 42.0f);
}

struct Sample {
    float t;
    float expected;
};

struct CurveCase {
    const char* name;
    int32_t interpolator;
    int32_t before;
    int32_t after;
    std::vector<Sample> samples;
};

// Every case uses the keys (0, 0) and (2, 10).
TEST(CurveEvaluation, MapsTimesOutsideTheKeys) {
    // With period 2 and span 10: cycle after maps 5.5 to 1.5, giving 7.5. Cycle before maps −2 to
    // 10, while cycle after maps 4 to 0, so an exact multiple lands on the last key before the
    // range and on the first key after it. Cycle with offset adds 10 per period: 4.5 gives 2.5 +
    // 20 = 22.5, and −1 gives 5 − 10. Oscillate reflects time: 2.5 becomes 1.5, giving 7.5.
    const CurveCase cases[] = {
        {"hold", LINEAR, HOLD, HOLD, {{1, 5}, {-1, 0}, {3, 10}, {0, 0}, {2, 10}}},
        {"cycle after", LINEAR, HOLD, CYCLE, {{3, 5}, {5.5f, 7.5f}, {4, 0}, {-1, 0}}},
        {"cycle before", LINEAR, CYCLE, HOLD, {{-0.5f, 7.5f}, {-3, 5}, {-2, 10}, {3, 10}}},
        {"cycle with offset after", LINEAR, HOLD, CYCLE_WITH_OFFSET,
         {{3, 15}, {4.5f, 22.5f}, {4, 20}, {2, 10}, {1, 5}}},
        {"cycle with offset before", LINEAR, CYCLE_WITH_OFFSET, HOLD,
         {{-1, -5}, {-2.5f, -12.5f}, {-2, -10}, {0, 0}, {-0.5f, -2.5f}}},
        {"oscillate after", LINEAR, HOLD, OSCILLATE, {{2.5f, 7.5f}, {4.5f, 2.5f}, {6.5f, 7.5f}, {1, 5}}},
        {"oscillate before", LINEAR, OSCILLATE, HOLD, {{-0.5f, 2.5f}, {-2.5f, 7.5f}, {-4.5f, 2.5f}}},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Curve curve(c.interpolator, c.before, c.after, keysOf({{0, 0}, {2, 10}}));
        for (Sample s : c.samples) {
            SCOPED_TRACE(s.t);
            EXPECT_FLOAT_EQ(curve.at(s.t), s.expected);
        }
    }
}

TEST(CurveEvaluation, ConstantInterpolatorHoldsTheEarlierKey) {
    Curve curve(CONSTANT, HOLD, HOLD, keysOf({{0, 1}, {1, 5}}));
    EXPECT_EQ(curve.at(0.5f), 1.0f);
    EXPECT_EQ(curve.at(0.99f), 1.0f);
    // At exactly the later key's time, its value takes over.
    EXPECT_EQ(curve.at(1.0f), 5.0f);
}

TEST(CurveEvaluation, SingleKeyGivesItsValueWithEveryMapper) {
    for (int32_t mapper : {HOLD, CYCLE, CYCLE_WITH_OFFSET, OSCILLATE}) {
        for (int32_t interpolator : {LINEAR, TCB, CONSTANT}) {
            SCOPED_TRACE(testing::Message() << "mapper " << mapper << ", interpolator " << interpolator);
            // One key gives a period of zero; times before, at and after the key must all give its
            // value.
            Curve curve(interpolator, mapper, mapper, keysOf({{3, 7}}));
            for (float t : {-5.0f, 3.0f, 10.0f}) EXPECT_EQ(curve.at(t), 7.0f) << "t " << t;
        }
    }
}

// Omitted parameters are 0, and tangents start at 0.
AnimationKey tcbKey(float time, float value, float tension = 0, float continuity = 0, float bias = 0) {
    AnimationKey key;
    key.time = time;
    key.value = value;
    key.tension = tension;
    key.continuity = continuity;
    key.bias = bias;
    return key;
}

struct Tangents {
    float in;
    float out;
};

TEST(TcbTangents, AreComputedFromNeighboursTensionContinuityAndBias) {
    struct Case {
        const char* name;
        std::vector<AnimationKey> keys;
        // The first key's in and the last key's out tangent are not used.
        std::vector<Tangents> expected;
    };
    // Ends with three keys: first out = (1.5 × (v1 − v0) − 0.5 × middle in) × (1 − tension), so
    // 1.5 × 0.5 = 0.75. With two keys each end is the value difference times one minus that key's
    // tension: 4 × 0.5 = 2 and 4 × 0.75 = 3. With uneven spacing the middle key's mean slope (1 +
    // 4) / 2 = 2.5 is scaled by 2dp / (dp + dn) = 2/3 to give 5/3 in, and by 4/3 to give 10/3 out.
    const Case cases[] = {
        {"three even keys", {tcbKey(0, 0), tcbKey(1, 1), tcbKey(2, 0)}, {{0, 1.5f}, {0, 0}, {-1.5f, 0}}},
        {"tension at the ends",
         {tcbKey(0, 0, 0.5f), tcbKey(1, 1), tcbKey(2, 0, 0.5f)},
         {{0, 0.75f}, {0, 0}, {-0.75f, 0}}},
        // dp = 1, dn = 2: the incoming side weighs 1/3, the outgoing 2/3. The
        // ends use the middle key's in tangent (first) and out tangent (last).
        {"uneven spacing",
         {tcbKey(0, 0), tcbKey(1, 1), tcbKey(3, 5)},
         {{0, 1.5f - 0.5f * 5.0f / 3}, {5.0f / 3, 10.0f / 3}, {6 - 0.5f * 10.0f / 3, 0}}},
        // adjIn = 0.5 + 0.5 (1/3 - 0.5) = 5/12, adjOut = 7/12;
        // in = 0.5 * 5/12 * (0.5 * 0.5 * 1 + 1.5 * 1.5 * 4),
        // out = 0.5 * 7/12 * (1.5 * 0.5 * 1 + 0.5 * 1.5 * 4).
        {"tension, continuity and bias",
         {tcbKey(0, 0), tcbKey(1, 1, 0.5f, 0.5f, -0.5f), tcbKey(3, 5)},
         {{0, 1.5f - 0.5f * (0.5f * 5 / 12 * 9.25f)},
          {0.5f * 5 / 12 * 9.25f, 0.5f * 7 / 12 * 3.75f},
          {6 - 0.5f * (0.5f * 7 / 12 * 3.75f), 0}}},
        {"two keys", {tcbKey(0, 0, 0.5f), tcbKey(2, 4, 0.25f)}, {{0, 2}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationKeys keys;
        for (const AnimationKey& key : c.keys) keys.append(key);
        TCBInterpolator_ tcb;
        // prepare writes the tangents into the keys in place; the loop reads them back from there.
        tcb.prepare(keys);
        for (int32_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(keys[i].inTangent, c.expected[size_t(i)].in);
            EXPECT_FLOAT_EQ(keys[i].outTangent, c.expected[size_t(i)].out);
        }
    }
}

// Hermite basis at s = 0.5: 0.5 a + 0.5 b + 0.125 a.out - 0.125 b.in.
TEST(TcbCurve, InterpolatesWithTheTangentsPreparedOnFirstEvaluation) {
    Curve curve(TCB, HOLD, HOLD, keysOf({{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_FALSE(curve.animation.prepared);
    // 0.5 × 0 + 0.5 × 1 + 0.125 × 1.5 − 0.125 × 0 = 0.6875; this first read is what sets prepared.
    EXPECT_FLOAT_EQ(curve.at(0.5f), 0.5f + 0.125f * 1.5f);
    EXPECT_TRUE(curve.animation.prepared);
    EXPECT_EQ(curve.animation.keys[0].outTangent, 1.5f);
    // Second segment: 0.5 × 1 + 0.5 × 0 + 0.125 × 0 − 0.125 × (−1.5) gives the same value by
    // symmetry.
    EXPECT_FLOAT_EQ(curve.at(1.5f), 0.5f + 0.125f * 1.5f);
    EXPECT_EQ(curve.at(1.0f), 1.0f);
    // Tangents are per segment, not per second: a wider segment keeps them.
    Curve wide(TCB, HOLD, HOLD, keysOf({{0, 0}, {4, 1}, {8, 0}}));
    // The same values with keys 4 apart give the same tangent 1.5, and time 2 is the segment
    // midpoint, so the result is unchanged.
    EXPECT_FLOAT_EQ(wide.at(2.0f), 0.5f + 0.125f * 1.5f);
}

TEST(CurveEvaluation, NewKeysArePreparedAgain) {
    Curve curve(TCB, HOLD, HOLD, keysOf({{0, 0}, {1, 1}, {2, 0}}));
    curve.at(0.5f);
    // setCurve clears prepared, so the old tangents are not reused.
    curve.animation.setCurve(TCB, HOLD, HOLD, keysOf({{0, 0}, {1, 2}, {2, 0}}));
    EXPECT_FALSE(curve.animation.prepared);
    // The new first out tangent is 1.5 × 2 = 3, so 0.5 × 2 + 0.125 × 3 = 1.375.
    EXPECT_FLOAT_EQ(curve.at(0.5f), 1.0f + 0.125f * 3.0f);
}

// Curves the format never holds still answer finite values and read no key
// that does not exist; where they cannot answer, the value stays as it was.
TEST(CurveEvaluation, MalformedCurvesKeepAFiniteValue) {
    struct Case {
        const char* name;
        int32_t interpolator;
        int32_t before;
        int32_t after;
        AnimationKeys keys;
        std::vector<Sample> samples;  // the animation starts at 42
    };
    // The samples run in order on one curve, so a time the curve cannot answer keeps the previous
    // sample's value: an unknown before mapper at −1 stays at 5 from t = 1. With every key at one
    // time, earlier times give the first value and later times give the last.
    const Case cases[] = {
        {"no keys", LINEAR, CYCLE, CYCLE_WITH_OFFSET, {}, {{0, 42}, {1, 42}}},
        {"no keys, tcb", TCB, OSCILLATE, OSCILLATE, {}, {{0, 42}, {-1, 42}}},
        {"unknown interpolator", 7, HOLD, HOLD, keysOf({{0, 0}, {2, 10}}), {{1, 42}, {-1, 42}, {3, 42}}},
        {"negative interpolator", -1, HOLD, HOLD, keysOf({{0, 0}, {2, 10}}), {{1, 42}}},
        {"unknown before mapper", LINEAR, 4, HOLD, keysOf({{0, 0}, {2, 10}}), {{1, 5}, {-1, 5}, {3, 10}}},
        {"unknown after mapper", LINEAR, HOLD, -2, keysOf({{0, 0}, {2, 10}}), {{1, 5}, {3, 5}, {-1, 0}}},
        {"one time, cycle", LINEAR, CYCLE, CYCLE, keysOf({{1, 2}, {1, 4}}), {{0, 2}, {1, 2}, {5, 4}}},
        {"one time, cycle with offset", LINEAR, CYCLE_WITH_OFFSET, CYCLE_WITH_OFFSET, keysOf({{1, 2}, {1, 4}}),
         {{0, 2}, {5, 4}}},
        {"one time, oscillate", TCB, OSCILLATE, OSCILLATE, keysOf({{1, 2}, {1, 3}, {1, 4}}), {{0, 2}, {5, 4}}},
        {"keys out of order", LINEAR, HOLD, HOLD, keysOf({{0, 0}, {2, 10}, {1, 5}}), {{0.5f, 2.5f}, {1.5f, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curve curve(c.interpolator, c.before, c.after, c.keys);
        // Set after construction, so 42 is the value before any sample is read.
        curve.animation.value = 42.0f;
        for (Sample s : c.samples) {
            SCOPED_TRACE(s.t);
            EXPECT_EQ(curve.at(s.t), s.expected);
        }
    }
}

TEST(CurveEvaluation, ExtremeTimesKeepAFiniteValue) {
    const float extremes[] = {1e10f, -1e10f, 3e38f, -3e38f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (int32_t mapper : {HOLD, CYCLE, CYCLE_WITH_OFFSET, OSCILLATE}) {
        // A second key 2^−10 after the first makes a very short segment next to a long one. Every
        // mapper is then driven with huge times, infinities and NaN under TCB.
        Curve curve(TCB, mapper, mapper, keysOf({{0, 0}, {0.0009765625f, 10}, {2, 5}}));
        for (float t : extremes) {
            SCOPED_TRACE(testing::Message() << "mapper " << mapper << ", t " << t);
            EXPECT_TRUE(std::isfinite(curve.at(t)));
        }
    }
}

// A constant stretch of the curve must not dirty the graph every frame.
TEST(AnimationPropagation, StopsWhenTheValueIsUnchanged) {
    Project project;
    test::FloatOwner owner;
    StreamBytes bytes;
    // A 1 byte followed by a curve record loads the amount as animated. The assertion below checks
    // that the amount gained the animation as its only input.
    bytes.byte(1).curve(LINEAR, HOLD, HOLD, {{0, 0}, {1, 0}, {2, 10}});
    StreamReader stream(bytes.span(), &project);
    owner.load(stream);
    ASSERT_EQ(owner.amount.inputs.size(), 1);
    Operator& animation = *owner.amount.inputs[0];

    // Keys (0, 0) and (1, 0) give 0 at both 0.25 and 0.5; markClean runs before the versions are
    // recorded, so any later change shows up.
    project.setTime(0.25f);
    EXPECT_EQ(owner.amount.getValue(), 0.0f);
    owner.markClean();
    const int32_t ownerVersion = owner.version();
    const int32_t amountVersion = owner.amount.version();
    const int32_t animationVersion = animation.version();

    project.setTime(0.5f);
    EXPECT_FALSE(owner.isDirty());
    EXPECT_FALSE(owner.amount.isDirty());
    EXPECT_FALSE(animation.isDirty());
    EXPECT_EQ(owner.version(), ownerVersion);
    EXPECT_EQ(owner.amount.version(), amountVersion);
    EXPECT_EQ(animation.version(), animationVersion);

    // 1.5 lies halfway between (1, 0) and (2, 10), giving 5. The change reaches the owner and
    // raises its version by exactly one.
    project.setTime(1.5f);
    EXPECT_TRUE(owner.isDirty());
    EXPECT_EQ(owner.version(), ownerVersion + 1);
    EXPECT_EQ(owner.amount.getValue(), 5.0f);
}

TEST(AnimationTime, ForcedTimeWinsOverTheClock) {
    Curve curve(LINEAR, HOLD, HOLD, keysOf({{0, 0}, {2, 10}}));
    EXPECT_EQ(curve.at(0.0f), 0.0f);
    forcedTime = 1.0f;
    forceEvaluation = true;
    curve.animation.invalidate();
    // The flags are reset before getValue so they do not leak into later tests. Getting 5 rather
    // than the clock's 0 shows the value was computed inside invalidate, at forced time 1.
    forceEvaluation = false;
    forcedTime = 0.0f;
    EXPECT_EQ(curve.animation.getValue(), 5.0f);
}

// Without exactly one float clock the curve reads the show time.
TEST(AnimationTime, WithoutAClockFollowsTheProjectTime) {
    struct Case {
        const char* name;
        int inputs;
    };
    const Case cases[] = {{"no input", 0}, {"input of another kind", 1}, {"two clocks", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.setTime(1.5f);
        test::CountingOperator counting;
        FloatOperator first(0.5f), second(0.5f);
        AnimationOperator animation;
        // The project supplies time 1.5, and 1.5 / 2 × 10 gives the expected 7.5.
        animation.project = &project;
        animation.setCurve(LINEAR, HOLD, HOLD, keysOf({{0, 0}, {2, 10}}));
        if (c.inputs == 1) animation.appendInput(&counting);
        if (c.inputs == 2) {
            animation.appendInput(&first);
            animation.appendInput(&second);
        }
        animation.invalidate();
        EXPECT_EQ(animation.getValue(), 7.5f);
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Reads a float node when executed, as a force field reads its parameters.
class ValueProbe final : public Operator {
public:
    TARNWICK_OPERATOR(0, ValueProbe)
    FloatOperator* source = nullptr;
    // −1 shows that compute never ran.
    float seen = -1;

private:
    void compute() override { seen = source->getValue(); }
};

// A physics sub-step reads the graph at its own time: a curve follows the
// forced time there, and on the next read after the sub-step its clock
// again, whatever the sub-step left in the operators between.
TEST(CurveUnderForcedTime, FollowsTheSubStepAndThenItsClockAgain) {
    Curve curve(LINEAR, HOLD, HOLD, keysOf({{0, 0}, {2, 10}}));
    FloatOperator parameter;
    // The parameter takes the curve as its input, so reading the parameter evaluates the curve.
    parameter.appendInput(&curve.animation);
    EXPECT_EQ(curve.at(2), 10.0f);
    EXPECT_EQ(parameter.getValue(), 10.0f);

    ValueProbe probe;
    probe.source = &parameter;
    // executeAt runs the probe at the given time. The linear keys give 1 / 2 × 10 = 5, and at 0.5
    // give 2.5.
    executeAt(probe, 1.0f);
    EXPECT_EQ(probe.seen, 5.0f);
    executeAt(probe, 0.5f);
    EXPECT_EQ(probe.seen, 2.5f);
    // Once the sub-steps end, the parameter follows the clock at 2 again rather than the last
    // forced time.
    EXPECT_EQ(parameter.getValue(), 10.0f) << "the frame's time after the sub-steps";
    EXPECT_EQ(curve.animation.getValue(), 10.0f);
}

}  // namespace
}  // namespace tarnwick
