/*
 * Checks that dumping a compiled show stream to source and compiling that source again gives back
 * the same bytes. The streams come from the sample set, from streams generated for every
 * registered operator type under each kind of parameter value, and from hand-built byte sequences
 * with odd but valid contents. Each generated or hand-built stream must load first, so a failure
 * points at the dumper or the compiler rather than at the test's bytes. Further tests start from
 * source: canonical text prints back unchanged, a number inside a vector of curves stands for a
 * held one-key curve, and a dump is a fixed point of compiling and dumping again.
 */
#include "AuthoringTestSupport.h"

#include "core/FloatNodes.h"
#include "support/SampleStreams.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace tarnwick {
namespace {

using test::StreamBytes;

// compile(dump(s)) must give s back byte for byte.
void expectRoundTrip(const std::vector<uint8_t>& stream) {
    std::string source = test::dumpOrFail(stream);
    // The dump is compiled under the name "dump.tws" with "." as its directory, so error places in
    // the failure message point into the printed source shown after it.
    auto compiled = compileShowSource(source, "dump.tws", ".");
    ASSERT_TRUE(compiled) << describe(compiled.error()) << "\nin:\n" << source;
    EXPECT_EQ(*compiled, stream) << "dumped as:\n" << source;
}

TEST(RoundTrip, SampleStreams) {
    for (const auto& sample : test::sampleStreams()) {
        SCOPED_TRACE(sample.name);
        expectRoundTrip(sample.bytes);
    }
}

// Built from the payload schemas, so types that families register later are
// covered without any table here.
TEST(RoundTrip, EveryOperatorTypeWithEveryKindOfValue) {
    // Each type is tried with constant, animated, linked and kept values, which makes four streams
    // per type.
    for (const OperatorType& type : operatorTypes()) {
        for (auto choice :
             {test::TagChoice::Constant, test::TagChoice::Animated, test::TagChoice::Linked, test::TagChoice::Keep}) {
            SCOPED_TRACE(std::string(type.name) + ", " + test::tagChoiceName(choice));
            std::vector<uint8_t> stream = test::generatedStream(type, choice);
            {
                // The inner block ends the loaded copy before the round trip; an ASSERT failure
                // here returns from the whole test, so the remaining types are not tried.
                test::LoadedStream loaded(stream);
                ASSERT_TRUE(loaded.ok) << "generated stream rejected: " << describe(loaded.error());
            }
            expectRoundTrip(stream);
        }
    }
}

// Writes a zero and then the root count; each case passes the number of top-level operators it
// appends.
StreamBytes mainHeader(int32_t roots) { return std::move(StreamBytes().int32(0).int32(roots)); }

TEST(RoundTrip, OddButValidStreams) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> build;
    };
    const Case cases[] = {
        {"empty loader section",
         [] {
             StreamBytes s;
             s.int32(ProjectReader::LOADER_MAGIC).int32(0).int32(0);
             s.int32(0).int32(0).int32(0).int32(0).int32(0);
             // Only zeros follow the loader magic, so the section holds nothing; withLengthField
             // gets 12 here, where the other cases use its default.
             return test::withLengthField(s, 12);
         }},
        {"link index -1 leaves the parameter unlinked",
         [] {
             StreamBytes s = mainHeader(1);
             // A link index of -1 stands where an operator index would go, and the parameter must
             // still load and print back.
             s.int32(Sinus::TYPE_ID).constFloat(1).constFloat(2).link(-1).int32(0);
             s.int32(0).int32(0).int32(0);
             return test::withLengthField(s);
         }},
        {"curve without keys and unknown kinds",
         [] {
             StreamBytes s = mainHeader(1);
             // As the case name says, the words after tag 1 give kinds outside the named ones and
             // a curve with no keys; the loader must accept both.
             s.int32(FloatOperator::TYPE_ID).byte(1).int32(-4).int32(-1).int32(9).int32(0).int32(0);
             s.int32(0).int32(0).int32(0);
             return test::withLengthField(s);
         }},
        {"fixed extremes",
         [] {
             StreamBytes s = mainHeader(2);
             s.int32(FloatOperator::TYPE_ID).constFloat(-8192).int32(0);
             s.int32(FloatOperator::TYPE_ID).byte(1).int32(1).int32(0).int32(0).int32(2);
             // Besides small values, the keys pair -8192 with 8191.9990234375, which is 8192 minus
             // 1/1024, and use plus and minus 0.0009765625, which is 1/1024.
             s.fixed(-8192).fixed(8191.9990234375).fixed(-0.0009765625).fixed(0.0009765625).fixed(-1);
             s.fixed(8191.9990234375).fixed(-8192).fixed(1).fixed(0).fixed(-0.5).int32(0);
             s.int32(0).int32(1).int32(2).fixed(-8192).fixed(8191.9990234375).fixed(-3.25).fixed(-0.0009765625);
             s.int32(0).int32(0);
             return test::withLengthField(s);
         }},
        {"integer extremes",
         [] {
             StreamBytes s = mainHeader(2);
             // INT32_MIN and INT32_MAX each go through the constant integer of one of the two
             // Noise operators.
             s.int32(Noise::TYPE_ID).byte(0).fixed(-1).fixed(1).constInt(INT32_MIN).int32(0);
             s.int32(Noise::TYPE_ID).byte(0).fixed(0).fixed(0).constInt(INT32_MAX).int32(0);
             s.int32(0).int32(0).int32(0);
             return test::withLengthField(s);
         }},
        {"length field 0", [] { return StreamBytes().int32(0).int32(0).int32(0).int32(0).int32(0).bytes; }},
        {"negative length field", [] { return StreamBytes().int32(-5).int32(0).int32(0).int32(0).int32(0).bytes; }},
        {"settings with seven receivers and with one",
         [] {
             StreamBytes s = mainHeader(1);
             s.int32(FloatOperator::TYPE_ID).constFloat(0).int32(0);
             // After the two zero words, 7 is the receiver count and seven receiver words of 1
             // follow; the next case writes just one.
             s.int32(0).int32(0).int32(7);
             for (int i = 0; i < 7; ++i) s.int32(1);
             return test::withLengthField(s);
         }},
        {"one settings receiver",
         [] {
             StreamBytes s = mainHeader(1);
             s.int32(FloatOperator::TYPE_ID).constFloat(0).int32(0);
             s.int32(0).int32(0).int32(1).int32(1);
             return test::withLengthField(s);
         }},
        {"deep nesting",
         [] {
             StreamBytes s = mainHeader(1);
             // Sixty Multiply operators nest under the single root with the FloatOperator
             // innermost, 61 levels in all.
             for (int i = 0; i < 60; ++i) s.int32(Multiply::TYPE_ID).int32(1);
             s.int32(FloatOperator::TYPE_ID).byte(3).int32(0);
             s.int32(1).int32(1).int32(61).int32(1);
             s.int32(1).int32(1).fixed(0).fixed(1).fixed(0).fixed(1);
             s.int32(0).int32(0);
             return test::withLengthField(s);
         }},
        {"every tag byte that keeps the value",
         [] {
             // Tags 3 to 255 are 253 values, so the header declares 253 roots, one FloatOperator
             // per tag.
             StreamBytes s = mainHeader(253);
             for (int tag = 3; tag <= 255; ++tag) s.int32(FloatOperator::TYPE_ID).byte(uint8_t(tag)).int32(0);
             s.int32(0).int32(0).int32(0);
             return test::withLengthField(s);
         }},
        {"several tracks of several clips",
         [] {
             StreamBytes s = mainHeader(2);
             // Two roots: LocalTime, and a Sinus whose three parameters all use tag 3.
             s.int32(LocalTime::TYPE_ID).int32(0);
             s.int32(Sinus::TYPE_ID).byte(3).byte(3).byte(3).int32(0);
             s.int32(0);
             // Tracks are written with counts 3, 2 and 1, and track n holds n clips, so there are
             // six clips in all; the first word of each clip alternates between 1 and 2 through
             // clip % 2.
             for (int track = 3; track >= 1; --track) {
                 s.int32(track);
                 for (int clip = 0; clip < track; ++clip) {
                     s.int32(1 + clip % 2).fixed(clip).fixed(clip + 0.5).fixed(-clip).fixed(track == 2 ? 0 : 2);
                 }
             }
             s.int32(0).int32(0);
             return test::withLengthField(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = c.build();
        {
            // Scoped so that the loaded stream is gone before expectRoundTrip; the ASSERT stops
            // the test at the first case the loader rejects.
            test::LoadedStream loaded(stream);
            ASSERT_TRUE(loaded.ok) << describe(loaded.error());
        }
        expectRoundTrip(stream);
    }
}

// The stream cannot tell an omitted parameter from one that keeps its value
// on purpose, but it does tell a written default from a kept one; the
// source keeps that difference.
TEST(RoundTrip, WrittenDefaultAndKeptDefaultStayApart) {
    StreamBytes written = mainHeader(1);
    // The same operator appears once with a constant 0 written out and once with tag 3, which
    // keeps the value.
    written.int32(FloatOperator::TYPE_ID).constFloat(0).int32(0).int32(0).int32(0).int32(0);
    StreamBytes kept = mainHeader(1);
    kept.int32(FloatOperator::TYPE_ID).byte(3).int32(0).int32(0).int32(0).int32(0);
    std::string writtenSource = test::dumpOrFail(test::withLengthField(written));
    std::string keptSource = test::dumpOrFail(test::withLengthField(kept));
    // The written zero survives as "value = 0", while the kept value prints as an empty body.
    EXPECT_EQ(writtenSource, "FloatOperator { value = 0 }\n");
    EXPECT_EQ(keptSource, "FloatOperator {}\n");
    expectRoundTrip(test::withLengthField(written));
    expectRoundTrip(test::withLengthField(kept));
}

TEST(RoundTrip, CanonicalSourcePrintsAsWritten) {
    // The text is already in the printer's layout, so dumping its compiled bytes must reproduce it
    // character for character, including the length line, the loader, curves, links, timeline and
    // settings.
    const std::string canonical = R"(length 77

loader {
    Multiply multiply1 {
        LocalTime {}
    }
    FloatOperator floatOperator3 { value = 0.5 }
    links {
        multiply1 <- floatOperator3 at 1
    }
}

Sinus sinus1 {
    amplitude = curve tcb hold cycleOffset { 0 -> 0; 1 -> 1 tcb(0.5, -0.25, 1); 2 -> 0 }
    frequency = 3.1416015625
    offset = link floatOperator4
    LocalTime {}
}
Noise {
    range = (
        curve linear cycle oscillate {},
        curve 7 -1 hold {
            0 -> 1
            1 -> 2
            2 -> 3
            3 -> 4
            4 -> 5
        }
    )
    seed = keep(9)
}
FloatOperator floatOperator4 { value = -0.0009765625 }

links {
    sinus1 <- floatOperator4 at 0
}

timeline {
    track {
        clip sinus1 from 0 to 10
        clip floatOperator4 from 10 to 12 offset 3 scale 0.25
    }
}

settings { floatOperator4 }
)";
    EXPECT_EQ(test::dumpOrFail(test::compileOrFail(canonical)), canonical);
}

// A number among curves holds its value as a curve of one key would: both
// forms compile alike, and the dump prints the number while a real curve
// stands beside it.
TEST(RoundTrip, AVectorMixesNumbersAndCurves) {
    const std::string mixed = R"(Noise {
    range = (
        curve linear hold cycle { 0 -> 0; 2 -> 4 },
        1.5
    )
}
)";
    const std::string curves =
        "Noise { range = (curve linear hold cycle { 0 -> 0; 2 -> 4 }, curve linear hold hold { 0 -> 1.5 }) }";
    // The mixed vector compiles to the same bytes as the form with a held one-key curve in place
    // of 1.5, and the dump prints the number form back.
    std::vector<uint8_t> stream = test::compileOrFail(mixed);
    EXPECT_EQ(test::compileOrFail(curves), stream);
    EXPECT_EQ(test::dumpOrFail(stream), mixed);
    // Held curves alone stay curves: as numbers they would be a constant.
    const std::string held = "Noise { range = (curve linear hold hold { 0 -> 1 }, curve linear hold hold { 0 -> 2 }) }";
    // With only held one-key curves, compiling the dump must give the same stream, and that stream
    // must differ from the plain constant (1, 2).
    std::vector<uint8_t> heldStream = test::compileOrFail(held);
    EXPECT_EQ(test::compileOrFail(test::dumpOrFail(heldStream)), heldStream);
    EXPECT_NE(heldStream, test::compileOrFail("Noise { range = (1, 2) }"));
}

TEST(RoundTrip, DumpIsAFixedPoint) {
    struct Case {
        const char* name;
        const char* source;
    };
    const Case cases[] = {
        {"comments, separators and any parameter order",
         "# a comment\nSinus s { offset = 2; amplitude = 0.5 # trailing comment\n frequency = 3 }\n"},
        {"names that nothing refers to are dropped", "Multiply product { FloatOperator two { value = 2 } }"},
        {"hex and rounded numbers", "Noise { seed = 0x10 range = (0.1, 3.14159) }"},
        {"raw indices for references", "FloatOperator {}\nFloatOperator {}\nsettings { @2 @1 }"},
        {"several link and timeline blocks",
         "Multiply a {}\nFloatOperator b {}\nlinks { a <- b at 0 }\nlinks { a <- b at 1 }\n"
         "timeline { track { clip a from 0 to 1 } }\ntimeline { track { clip b from 1 to 2 scale 1 offset 0 } }"},
        {"short colour and tuples of one", "FloatOperator { value = (2) }"},
    };
    // Each source is compiled, dumped and compiled again to the same bytes, and the second dump
    // must equal the first; the original source need not come back, since comments, unused names
    // and parameter order are not kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = test::compileOrFail(c.source);
        std::string dumped = test::dumpOrFail(stream);
        EXPECT_EQ(test::compileOrFail(dumped), stream);
        EXPECT_EQ(test::dumpOrFail(test::compileOrFail(dumped)), dumped);
    }
}

}  // namespace
}  // namespace tarnwick
