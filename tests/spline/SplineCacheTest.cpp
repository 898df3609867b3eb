// Tests of SplineCache: interpolation between samples, the held ends, filling
// each sample once, rebuilding on a change, and degenerate parameters.
#include "spline/SplineCache.h"

#include "TestSplines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick {
namespace {

using test::expectNear;
using test::FunctionSpline;
using test::parabola;

// Sets the cache's start, length and interval count; with start 0, length 1 and 10 intervals the
// 11 samples lie at 0, 0.1, …, 1.
void configure(SplineCache& cache, float start, float length, int32_t intervals) {
    cache.start.setValue(start);
    cache.length.setValue(length);
    cache.intervals.setValue(intervals);
}

// Each case builds its own input and cache, so neither the sample table nor the evaluation count
// carries over from the case before.
TEST(SplineCache, InterpolatesSamplesAndHoldsTheEnds) {
    struct Case {
        const char* name;
        float t;
        Vec3 expected;
    };
    // With 10 intervals over 0..1, t = 0.25 falls halfway between samples 2 and 3. Any t below 0
    // answers the first sample and any t from 1 up answers the last.
    const Case cases[] = {
        // The chord between the samples at 0.2 and 0.3, not the curve at 0.25.
        {"between two samples", 0.25f, (parabola(0.2f) + parabola(0.3f)) * 0.5f},
        {"on a sample", 0.5f, parabola(0.5f)},
        {"before the range", -1, parabola(0)},
        {"after the range", 7, parabola(1)},
        {"at the end of the range", 1, parabola(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionSpline input(parabola);
        SplineCache cache;
        configure(cache, 0, 1, 10);
        // The FunctionSpline becomes the cache's only input, the one whose samples fill the table.
        cache.appendInput(&input);
        expectNear(cache.evaluate(c.t), c.expected);
    }
}

// Counts how often the input is evaluated to show the table fills lazily. The first evaluate at
// 0.25 reads only the two samples around it.
TEST(SplineCache, FillsEachSampleOnce) {
    FunctionSpline input(parabola);
    SplineCache cache;
    configure(cache, 0, 1, 10);
    cache.appendInput(&input);

    cache.evaluate(0.25f);
    EXPECT_EQ(input.evaluations(), 2);
    cache.evaluate(0.25f);
    EXPECT_EQ(input.evaluations(), 2) << "nothing changed, so no new sample";

    for (int pass = 0; pass < 2; ++pass) {
        // The sweep from -0.5 to 1.5 reaches both held ends and every interval. A second pass must
        // add no evaluation, so 11 is the total after both.
        for (float t = -0.5f; t <= 1.5f; t += 0.01f) cache.evaluate(t);
    }
    EXPECT_EQ(input.evaluations(), 11) << "one evaluation per sample of 10 intervals";
}

TEST(SplineCache, RebuildsWhenAParameterOrTheInputChanges) {
    FunctionSpline input(parabola);
    SplineCache cache;
    configure(cache, 0, 1, 10);
    cache.appendInput(&input);
    cache.evaluate(0.25f);
    ASSERT_EQ(input.evaluations(), 2);

    // Changing a parameter drops the table. The samples are now 0.05 apart and are read again from
    // the input.
    cache.intervals.setValue(20);
    // Now 0.25 is sample 5 exactly, between samples 5 and 6.
    expectNear(cache.evaluate(0.25f), parabola(0.25f));
    // The 2 evaluations from before plus 2 for the new neighbours make 4. None of the old samples
    // is reused.
    EXPECT_EQ(input.evaluations(), 4);

    // Swapping the function alone is invisible to the cache. invalidate() on the input is what
    // makes it rebuild, and 2 × 0.25 gives x = 0.5.
    input.function = [](float t) { return Vec3{2 * t, 0, 0}; };
    input.invalidate();
    expectNear(cache.evaluate(0.25f), {0.5f, 0, 0});
    // The rebuild reads two samples again, taking the count from 4 to 6.
    EXPECT_EQ(input.evaluations(), 6);
}

// Each degenerate length or interval count must still answer without failing: the origin for an
// empty range or for no intervals.
TEST(SplineCache, DegenerateParametersAnswerTheOriginOrStayBounded) {
    struct Case {
        const char* name;
        float length;
        int32_t intervals;
        Vec3 expected;
    };
    const Case cases[] = {
        {"length below the tolerance", 0.0005f, 10, {0, 0, 0}},
        {"negative length", -1, 10, {0, 0, 0}},
        {"no intervals", 1, 0, {0, 0, 0}},
        {"negative intervals", 1, -5, {0, 0, 0}},
        // Capped to a table of bounded size, still answering the curve.
        {"huge interval count", 1, INT32_MAX, parabola(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionSpline input(parabola);
        SplineCache cache;
        configure(cache, 0, c.length, c.intervals);
        cache.appendInput(&input);
        expectNear(cache.evaluate(0.5f), c.expected);
    }
}

// A FloatOperator is an input that is not a spline, so the cache answers the origin. A cache with
// no input at all answers the origin too.
TEST(SplineCache, NeedsExactlyOneSplineInput) {
    FloatOperator notASpline{1.0f};
    SplineCache cache;
    configure(cache, 0, 1, 10);
    cache.appendInput(&notASpline);
    expectNear(cache.evaluate(0.5f), {0, 0, 0});

    SplineCache withoutInput;
    configure(withoutInput, 0, 1, 10);
    expectNear(withoutInput.evaluate(0.5f), {0, 0, 0});
}

}  // namespace
}  // namespace tarnwick
