// Tests of SplineSmooth: the centred moving average, and the zero answer for
// sample counts that average nothing and for a missing input.
#include "spline/SplineSmooth.h"

#include "TestSplines.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::expectNear;
using test::FunctionSpline;
using test::parabola;

Vec3 average(Vec3 a, Vec3 b, Vec3 c) { return (a + b + c) * (1.0f / 3.0f); }

TEST(SplineSmooth, AveragesSamplesCentredOnT) {
    struct Case {
        const char* name;
        int32_t samples;
        float spacing;
        float t;
        Vec3 expected;
    };
    const Case cases[] = {
        {"one sample is the input itself", 1, 0.1f, 0.7f, parabola(0.7f)},
        {"three samples 0.1 apart", 3, 0.1f, 0.7f, average(parabola(0.6f), parabola(0.7f), parabola(0.8f))},
        {"no samples", 0, 0.1f, 0.7f, {0, 0, 0}},
        {"a negative sample count", -4, 0.1f, 0.7f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionSpline input(parabola);
        SplineSmooth smooth;
        smooth.samples.setValue(c.samples);
        smooth.spacing.setValue(c.spacing);
        smooth.appendInput(&input);
        expectNear(smooth.evaluate(c.t), c.expected);
    }
}

TEST(SplineSmooth, NeedsExactlyOneSplineInput) {
    FunctionSpline first(parabola);
    FunctionSpline second(parabola);
    SplineSmooth twoInputs;
    twoInputs.samples.setValue(1);
    twoInputs.appendInput(&first);
    twoInputs.appendInput(&second);
    expectNear(twoInputs.evaluate(0.5f), {0, 0, 0});

    FloatOperator notASpline{1.0f};
    SplineSmooth wrongKind;
    wrongKind.samples.setValue(1);
    wrongKind.appendInput(&notASpline);
    expectNear(wrongKind.evaluate(0.5f), {0, 0, 0});
}

// Nested smoothers multiply their sample counts; within the budget they
// average as always, over it the outer one answers zero without evaluating.
TEST(SplineSmooth, NestedSmoothersStayWithinTheEvaluationBudget) {
    struct Case {
        const char* name;
        int32_t innerSamples;
        int32_t outerSamples;
        int expectedEvaluations;
    };
    const Case cases[] = {
        // 100 x (999 + 1) = 100 000, the inner smoother's own evaluates
        // counted: exactly the budget, so 100 x 999 base evaluations.
        {"at the budget", 999, 100, 99900},
        // 1000 x (100 + 1) = 101 000.
        {"over it", 100, 1000, 0},
        {"the largest smoother of a smoother", SplineSmooth::MAX_SAMPLES, SplineSmooth::MAX_SAMPLES, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionSpline base([](float) { return Vec3{1, 2, 3}; });
        SplineSmooth inner;
        inner.samples.setValue(c.innerSamples);
        inner.spacing.setValue(0.01f);
        inner.appendInput(&base);
        SplineSmooth outer;
        outer.samples.setValue(c.outerSamples);
        outer.spacing.setValue(0.01f);
        outer.appendInput(&inner);
        Vec3 expected = c.expectedEvaluations ? Vec3{1, 2, 3} : Vec3{0, 0, 0};
        expectNear(outer.evaluate(0.5f), expected, 1e-3f);
        EXPECT_EQ(base.evaluations(), c.expectedEvaluations);
    }
}

}  // namespace
}  // namespace tarnwick
