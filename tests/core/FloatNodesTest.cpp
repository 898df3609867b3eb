// Tests of the float-valued graph nodes (FloatOperator as a node, LocalTime,
// SwitchFloat, Multiply, Noise, Sinus) and the input adapters.
#include "core/FloatAdapters.h"
#include "core/FloatNodes.h"
#include "core/FloatOperator.h"

#include "CoreTestSupport.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <vector>

namespace tarnwick {
namespace {

// Float nodes that a test wires as inputs; a deque keeps their addresses.
class Sources {
public:
    // The deque's emplace_back never moves the nodes already stored, so each address handed to
    // appendInput stays valid for the life of the Sources.
    FloatOperator& add(float value) { return nodes_.emplace_back(value); }
    // Each value becomes a new FloatOperator, appended to the consumer's inputs in list order.
    void feed(Operator& consumer, std::initializer_list<float> values) {
        for (float v : values) consumer.appendInput(&add(v));
    }

private:
    std::deque<FloatOperator> nodes_;
};

// A FloatOperator copies its input only when it has exactly one; with none or with two it keeps
// the value it was built with.
TEST(FloatNode, FollowsItsSingleInputAndOtherwiseKeepsItsValue) {
    struct Case {
        const char* name;
        std::vector<float> inputs;
        float expected;
    };
    const Case cases[] = {
        {"no input", {}, 7.5f},
        {"one input", {2.25f}, 2.25f},
        {"two inputs", {2.25f, 3.0f}, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sources sources;
        // 7.5 is the constructed value that the "no input" and "two inputs" cases expect back.
        FloatOperator node(7.5f);
        for (float v : c.inputs) node.appendInput(&sources.add(v));
        EXPECT_EQ(node.getValue(), c.expected);
    }
}

// Streams can wire any operator anywhere; a consumer ignores an input of a
// kind it cannot read instead of reading it as something it is not.
TEST(FloatNode, InputsOfAnotherKindAreIgnored) {
    test::CountingOperator stranger;
    Float2Adapter adapter;

    FloatOperator node(7.5f);
    node.appendInput(&stranger);
    EXPECT_EQ(node.getValue(), 7.5f);

    // The adapter is an operator but not an IntOperator, so the count keeps 3 rather than reading
    // the adapter as a number.
    IntOperator count(3);
    count.appendInput(&adapter);
    EXPECT_EQ(count.getValue(), 3);

    Sources sources;
    // The expected 6 = 2 * 3 shows that the stranger between the two factors counts neither as a
    // factor nor as zero.
    Multiply product;
    sources.feed(product, {2});
    product.appendInput(&stranger);
    sources.feed(product, {3});
    EXPECT_EQ(product.getValue(), 6.0f);

    // With the stranger as its only input, the sinus answers its offset 1.5, just as it does with
    // no input.
    Sinus sinus;
    sinus.offset.setValue(1.5f);
    sinus.appendInput(&stranger);
    EXPECT_EQ(sinus.getValue(), 1.5f);

    Noise noise;
    noise.value = 4.0f;
    noise.appendInput(&adapter);
    EXPECT_EQ(noise.getValue(), 4.0f);

    SwitchFloat choice;
    choice.value = 4.0f;
    choice.appendInput(&stranger);
    EXPECT_EQ(choice.getValue(), 4.0f);
}

// Only the four raw bytes are read: the reader stops at offset 4, and the node's value is the one
// the test expects from them.
TEST(FloatNode, LoadsItsOwnTaggedValue) {
    test::StreamBytes bytes = test::StreamBytes().raw({0x00, 0x00, 0x00, 0x04});
    StreamReader stream(bytes.span());
    FloatOperator node;
    node.load(stream);
    EXPECT_EQ(stream.offset(), 4u);
    EXPECT_EQ(node.getValue(), 256.0f);
}

// Of the five inputs only index 2 holds 1024, so "middle" is told apart; 9 is clamped to the last
// index 4 (512) and -3 to index 0 (256).
TEST(SwitchFloat, ChoosesTheIndexedInputClampedIntoTheList) {
    struct Case {
        const char* name;
        int32_t index;
        float expected;
    };
    const Case cases[] = {
        {"first", 0, 256}, {"last", 4, 512}, {"middle", 2, 1024}, {"past the end", 9, 512}, {"negative", -3, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sources sources;
        SwitchFloat choice;
        sources.feed(choice, {256, 512, 1024, 512, 512});
        choice.index.setValue(c.index);
        EXPECT_EQ(choice.getValue(), c.expected);
    }
}

// getValue executes the node, so it ends clean even though no input gave it a result.
TEST(SwitchFloat, WithoutInputsKeepsItsValue) {
    SwitchFloat choice;
    choice.value = 3.0f;
    choice.index.setValue(1);
    EXPECT_EQ(choice.getValue(), 3.0f);
    EXPECT_FALSE(choice.isDirty());
}

// The index is the switch's only payload; the node has no tagged value.
TEST(SwitchFloat, LoadsItsIndexParameter) {
    test::StreamBytes bytes = test::StreamBytes().constInt(1);
    StreamReader stream(bytes.span());
    Sources sources;
    SwitchFloat choice;
    sources.feed(choice, {10, 20});
    choice.load(stream);
    EXPECT_EQ(stream.offset(), 5u);
    EXPECT_EQ(choice.getValue(), 20.0f);
}

// The reader's only input is the switch: setting the index invalidates the switch and, through it,
// the reader, so the second read recomputes and yields 20.
TEST(SwitchFloat, ChangingTheIndexReachesTheReader) {
    Sources sources;
    SwitchFloat choice;
    sources.feed(choice, {10, 20});
    FloatOperator reader;
    reader.appendInput(&choice);
    EXPECT_EQ(reader.getValue(), 10.0f);
    choice.index.setValue(1);
    EXPECT_EQ(reader.getValue(), 20.0f);
}

// Multiply needs at least two inputs; a single input of 5 leaves the preset 7.5 in place rather
// than passing the 5 through.
TEST(Multiply, MultipliesAllInputsWhenThereAreTwoOrMore) {
    struct Case {
        const char* name;
        std::vector<float> inputs;
        float expected;
    };
    const Case cases[] = {
        {"three inputs", {2, 3, 4}, 24},
        {"two inputs", {-1.5f, 4}, -6},
        {"single input keeps the value", {5}, 7.5f},
        {"no input keeps the value", {}, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sources sources;
        Multiply product;
        product.value = 7.5f;
        for (float v : c.inputs) product.appendInput(&sources.add(v));
        EXPECT_EQ(product.getValue(), c.expected);
    }
}

// With exactly one input x the result is amplitude * sin(frequency * x) + offset, e.g. 2 * sin(pi
// * 0.5) + 1 = 3; with no input or two inputs it is the offset alone, not the node's value.
TEST(Sinus, IsAmplitudeTimesSineOfFrequencyTimesInputPlusOffset) {
    struct Case {
        const char* name;
        float amplitude, frequency, offset;
        std::vector<float> inputs;
        float expected;
    };
    const Case cases[] = {
        {"quarter turn", 2, 3.14159274f, 1, {0.5f}, 3},
        {"zero", 2, 3.14159274f, 1, {0}, 1},
        // The sine is taken in double and rounded once to float: single
        // precision sinf is one unit off here.
        {"rounded from double", 1, 1, 0, {0.500010014f}, 0.479434341f},
        {"no input gives the offset", 2, 3, 1, {}, 1},
        {"two inputs give the offset", 2, 3, 1, {0.5f, 0.5f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sources sources;
        Sinus sinus;
        sinus.amplitude.setValue(c.amplitude);
        sinus.frequency.setValue(c.frequency);
        sinus.offset.setValue(c.offset);
        for (float v : c.inputs) sinus.appendInput(&sources.add(v));
        EXPECT_EQ(sinus.getValue(), c.expected);
    }
}

// Each constant float takes four bytes, so three parameters end at offset 12, read in the order
// amplitude, frequency, offset.
TEST(Sinus, LoadsAmplitudeFrequencyAndOffsetInOrder) {
    test::StreamBytes bytes = test::StreamBytes().constFloat(2).constFloat(0.5).constFloat(-1);
    StreamReader stream(bytes.span());
    Sinus sinus;
    sinus.load(stream);
    EXPECT_EQ(stream.offset(), 12u);
    EXPECT_EQ(sinus.amplitude.getValue(), 2.0f);
    EXPECT_EQ(sinus.frequency.getValue(), 0.5f);
    EXPECT_EQ(sinus.offset.getValue(), -1.0f);
}

struct NoiseCase {
    const char* name;
    float input;
    int32_t seed;
    float low, high;
    float expected;
};

// Each call builds a fresh Noise with one input, so two calls compare independent computations
// rather than one cached result.
float noiseValue(const NoiseCase& c) {
    FloatOperator input(c.input);
    Noise noise;
    noise.appendInput(&input);
    noise.seed.setValue(c.seed);
    // low is stored as the range's x and high as its y.
    noise.range.setValue({c.low, c.high});
    return noise.getValue();
}

// The cases fit low + (high - low) * f: the reversed range 1 to 0 gives 1 + (0 - 1) * f = 1 - f.
TEST(Noise, MapsTheHashOfSeedTimesInputIntoTheRange) {
    const NoiseCase cases[] = {
        // n = 0: f = |1 - 1376312589 / 2^30| = 0.281790972.
        {"input zero", 0, 5, 0, 1, 0.281790972f},
        {"input zero, range 10 to 20", 0, 5, 10, 20, 10 + 10 * 0.281790972f},
        // trunc(1 * 105401.4375 * 137) = 14439996, whose hash is 2^30 - 7:
        // f = 7 / 2^30 and the value rounds to the low end of the range.
        {"hash next to 2^30", 105401.4375f, 1, 10, 20, 10},
        // trunc(2 * 0.5 * 137) = 137.
        {"seed times input", 0.5f, 2, 0, 1, float(std::fabs(1.0 - 1080803989.0 / 1073741824.0))},
        {"reversed range", 0, 5, 1, 0, 1 - 0.281790972f},
        // 3 * 0.0170316305 * 137 is 7.0000001 in double but 6.9999999 when
        // the first product is rounded to float; the hash of 7 gives
        // |1 - 941604453 / 2^30|.
        {"product taken in double", 0.0170316305f, 3, 0, 1, 0.123062514f},
    };
    for (const NoiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_FLOAT_EQ allows a few units of rounding, unlike the exact checks elsewhere.
        EXPECT_FLOAT_EQ(noiseValue(c), c.expected);
    }
}

TEST(Noise, IsDeterministicAndChangesOnlyWithTheTruncatedProduct) {
    // Seed 7 and range -1 to 1; the name and expected fields are unused here.
    NoiseCase c{"", 0.25f, 7, -1, 1, 0};
    const float first = noiseValue(c);
    EXPECT_EQ(noiseValue(c), first);
    // trunc(7 * 0.25 * 137) = trunc(239.75) = 239, as for 0.2495.
    c.input = 0.2495f;
    EXPECT_EQ(noiseValue(c), first);
    // 7 * 0.2505 * 137 = 240.23 truncates to 240, not 239, so the hash input and the result
    // change.
    c.input = 0.2505f;
    EXPECT_NE(noiseValue(c), first);
    // Even where seed * input * 137 lies far outside the int32 range, as for -1e30, the result
    // must stay inside the range.
    for (float x : {0.1f, 1.5f, -3.0f, 1e9f, -1e30f}) {
        c.input = x;
        float v = noiseValue(c);
        EXPECT_GE(v, -1.0f) << x;
        EXPECT_LE(v, 1.0f) << x;
    }
}

TEST(Noise, WithoutExactlyOneInputKeepsItsValue) {
    Sources sources;
    Noise noise;
    noise.value = 3.0f;
    EXPECT_EQ(noise.getValue(), 3.0f);
    // The first read left the node clean; invalidating makes the read after wiring two inputs
    // recompute instead of returning the stored 3.
    noise.invalidate();
    sources.feed(noise, {1, 2});
    EXPECT_EQ(noise.getValue(), 3.0f);
}

TEST(Noise, LoadsRangeThenSeed) {
    test::StreamBytes bytes;
    // Twelve bytes in all, range first and seed last.
    bytes.byte(0).fixed(-2).fixed(3).constInt(11);
    StreamReader stream(bytes.span());
    Noise noise;
    noise.load(stream);
    EXPECT_EQ(stream.offset(), 12u);
    EXPECT_EQ(noise.range.getValue().x, -2.0f);
    EXPECT_EQ(noise.range.getValue().y, 3.0f);
    EXPECT_EQ(noise.seed.getValue(), 11);
}

// While forceEvaluation is set, a LocalTime answers forcedTime instead of its own value, which
// returns once the forcing ends.
TEST(LocalTime, AnswersTheForcedTimeWhileForced) {
    LocalTime clock;
    clock.setValue(4.0f);
    EXPECT_EQ(clock.getValue(), 4.0f);
    forcedTime = 9.0f;
    forceEvaluation = true;
    const float forced = clock.getValue();
    // The globals are reset before any expectation, so a failure cannot leave forcing switched on
    // for later tests.
    forceEvaluation = false;
    forcedTime = 0.0f;
    EXPECT_EQ(forced, 9.0f);
    EXPECT_EQ(clock.getValue(), 4.0f);
}

// Loading reads no bytes, yet registers the clock as a time receiver of the project the stream
// carries; setTime then sets the clock's value.
TEST(LocalTime, ReceivesTheShowTimeAndReadsNoPayload) {
    Project project;
    LocalTime clock;
    const std::vector<uint8_t> bytes = {0, 0, 0, 4};
    StreamReader stream(bytes, &project);
    clock.load(stream);
    EXPECT_EQ(stream.offset(), 0u);
    ASSERT_EQ(project.timeReceivers.size(), 1);
    project.setTime(2.5f);
    EXPECT_EQ(clock.getValue(), 2.5f);
}

// Component i answers input i's value, or 0 when that input is missing; a fifth input to the quad
// adapter is ignored.
TEST(InputAdapter, ComponentsAnswerTheInputsOrZero) {
    Sources sources;
    Float2Adapter pair;
    sources.feed(pair, {1.5f});
    ASSERT_EQ(pair.componentCount, 2);
    EXPECT_EQ(pair.components[0]->getValue(), 1.5f);
    EXPECT_EQ(pair.components[1]->getValue(), 0.0f);

    Float4Adapter quad;
    sources.feed(quad, {1, 2, 3, 4, 5});
    ASSERT_EQ(quad.componentCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quad.components[i]->getValue(), float(i + 1));

    Float3Adapter triple;
    test::CountingOperator stranger;
    // Positions are kept rather than compacted: the stranger occupies slot 0, so component 0
    // answers 0 and the float 2 lands in component 1.
    triple.appendInput(&stranger);
    sources.feed(triple, {2});
    ASSERT_EQ(triple.componentCount, 3);
    EXPECT_EQ(triple.components[0]->getValue(), 0.0f);
    EXPECT_EQ(triple.components[1]->getValue(), 2.0f);
    EXPECT_EQ(triple.components[2]->getValue(), 0.0f);
}

TEST(InputAdapter, InvalidationGoesToTheComponentsOnly) {
    Sources sources;
    Float3Adapter triple;
    sources.feed(triple, {1, 2, 3});
    test::CountingOperator treeParent;
    treeParent.appendInput(&triple);
    // Executing cleans the components; the tree parent starts dirty as a new operator, so it is
    // marked clean by hand.
    triple.execute();
    treeParent.markClean();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(triple.components[i]->isDirty());

    // The adapter's own version goes from 1 to 2, and the change reaches its components but not
    // the operator that holds the adapter as an input.
    triple.invalidate();

    EXPECT_EQ(triple.version(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(triple.components[i]->isDirty());
        EXPECT_EQ(triple.components[i]->version(), 2);
    }
    EXPECT_FALSE(treeParent.isDirty());
}

TEST(InputAdapter, LoadsNothing) {
    const std::vector<uint8_t> bytes = {0, 0, 0, 4};
    Float2Adapter pair;
    Float3Adapter triple;
    Float4Adapter quad;
    // Each adapter gets a fresh stream, so every offset check covers that adapter's load alone.
    for (Operator* adapter : {static_cast<Operator*>(&pair), static_cast<Operator*>(&triple),
                              static_cast<Operator*>(&quad)}) {
        StreamReader stream(bytes);
        adapter->load(stream);
        EXPECT_EQ(stream.offset(), 0u);
    }
}

}  // namespace
}  // namespace tarnwick
