// Tests of SplineAdd, SplineMultiply, SplineBlend and SplineTransform: how
// they combine their inputs, which inputs they read, and the transform's
// order of operations.
#include "spline/SplineCombiners.h"

#include "TestSplines.h"
#include "core/FloatOperator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarnwick {
namespace {

using test::expectNear;
using test::FunctionSpline;

using test::HALF_PI;

// Returns a spline that answers p for every t. It is heap-owned so that its address stays fixed
// while operators hold the raw pointer.
std::unique_ptr<FunctionSpline> constantSpline(Vec3 p) {
    return std::make_unique<FunctionSpline>([p](float) { return p; });
}

// Sum and product are taken per component. For three inputs, x sums 1 + 2 + 0.5 = 3.5 and
// multiplies 1 × 2 × 0.5 = 1, and z multiplies 3 × 2 × -1 = -6. With no inputs the product is the
// origin, not (1, 1, 1).
TEST(SplineAddAndMultiply, CombineAllInputsInOrder) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        Vec3 sum;
        Vec3 product;
    };
    const Case cases[] = {
        {"no inputs", {}, {0, 0, 0}, {0, 0, 0}},
        {"one input", {{1, -2, 3}}, {1, -2, 3}, {1, -2, 3}},
        {"three inputs", {{1, 2, 3}, {2, 2, 2}, {0.5f, 1, -1}}, {3.5f, 5, 4}, {1, 4, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector holds unique_ptrs, so growing it moves only the pointers. The splines already
        // appended to add and multiply keep their addresses.
        std::vector<std::unique_ptr<FunctionSpline>> inputs;
        SplineAdd add;
        SplineMultiply multiply;
        for (Vec3 p : c.points) {
            inputs.push_back(constantSpline(p));
            add.appendInput(inputs.back().get());
            multiply.appendInput(inputs.back().get());
        }
        // The inputs are constant, so the parameter 0.5 is arbitrary.
        expectNear(add.evaluate(0.5f), c.sum);
        expectNear(multiply.evaluate(0.5f), c.product);
    }
}

// The non-spline counts as (0, 0, 0). It leaves the sum at (1, 2, 3) and zeroes the product.
TEST(SplineAddAndMultiply, CountAnInputThatIsNotASplineAsTheOrigin) {
    auto spline = constantSpline({1, 2, 3});
    FloatOperator notASpline{7.0f};
    SplineAdd add;
    add.appendInput(spline.get());
    add.appendInput(&notASpline);
    SplineMultiply multiply;
    multiply.appendInput(spline.get());
    multiply.appendInput(&notASpline);
    expectNear(add.evaluate(0), {1, 2, 3});
    expectNear(multiply.evaluate(0), {0, 0, 0});
}

// The expected points fit A + w·(B − A) per component, with A = (1, 2, 4) and B = (3, 6, 8). For
// weights (0.5, 2, 0.5): x = 1 + 0.5·2 = 2, y = 2 + 2·4 = 10, z = 4 + 0.5·4 = 6. The first case
// has a weight of -1 and still answers A exactly, so the all-at-most-0 shortcut does no
// extrapolation.
TEST(SplineBlend, ChoosesOrBlendsByTheWeightSpline) {
    struct Case {
        const char* name;
        Vec3 weight;
        Vec3 expected;
        int evaluationsOfA;
        int evaluationsOfB;
    };
    const Vec3 a = {1, 2, 4};
    const Vec3 b = {3, 6, 8};
    const Case cases[] = {
        {"every weight at most 0 reads only A", {0, -1, 0}, a, 1, 0},
        {"every weight at least 1 reads only B", {1, 2, 1}, b, 0, 1},
        // y is extrapolated to 2B - A.
        {"mixed weights blend per component", {0.5f, 2, 0.5f}, {2, 10, 6}, 1, 1},
        {"one weight inside 0..1 blends all", {0, 0.25f, 1}, {1, 3, 8}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto splineA = constantSpline(a);
        auto splineB = constantSpline(b);
        auto weight = constantSpline(c.weight);
        SplineBlend blend;
        blend.appendInput(splineA.get());
        blend.appendInput(splineB.get());
        blend.appendInput(weight.get());
        expectNear(blend.evaluate(0), c.expected);
        // The evaluation counts show which inputs the blend read: only A, only B, or both once
        // each.
        EXPECT_EQ(splineA->evaluations(), c.evaluationsOfA);
        EXPECT_EQ(splineB->evaluations(), c.evaluationsOfB);
    }
}

// With only A and B and no weight spline, the blend answers the origin.
TEST(SplineBlend, NeedsExactlyThreeInputs) {
    auto splineA = constantSpline({1, 1, 1});
    auto splineB = constantSpline({2, 2, 2});
    SplineBlend blend;
    blend.appendInput(splineA.get());
    blend.appendInput(splineB.get());
    expectNear(blend.evaluate(0), {0, 0, 0});
}

// In the first case the origin is moved to (1, 0, 0), then turned a quarter about z to (0, 1, 0).
// In the second, (1, 1, 1) is scaled to (2, 3, 4), then translated to (3, 3, 4).
TEST(SplineTransform, ScalesAndTranslatesBeforeRotating) {
    struct Case {
        const char* name;
        Vec4 translation;
        Vec3 rotation;
        Vec4 scale;
        Vec3 inputPoint;
        Vec3 expected;
    };
    const Case cases[] = {
        {"the translated point is rotated about the origin", {1, 0, 0, 0}, {0, 0, HALF_PI}, {1, 1, 1, 1},
         {0, 0, 0}, {0, 1, 0}},
        {"scale applies before translation", {1, 0, 0, 0}, {0, 0, 0}, {2, 3, 4, 1}, {1, 1, 1}, {3, 3, 4}},
        // About x first takes y to z, which z then leaves alone; z first would
        // give (-1, 0, 0).
        {"rotation about x comes before z", {0, 0, 0, 0}, {HALF_PI, 0, HALF_PI}, {1, 1, 1, 1}, {0, 1, 0},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = constantSpline(c.inputPoint);
        SplineTransform transform;
        // Translation and scale are Vec4. Their w parts act on the parameter, as the next test
        // shows, so a scale w of 1 and a translation w of 0 leave t unchanged.
        transform.translation.setValue(c.translation);
        transform.rotation.setValue(c.rotation);
        transform.scale.setValue(c.scale);
        transform.appendInput(input.get());
        expectNear(transform.evaluate(0.25f), c.expected);
    }
}

// The parameter is scaled, then offset: 1 × 3 + 2 = 5, where the opposite order would give 9. The
// input answers x = t, and evaluatedAt confirms it was asked at 5.
TEST(SplineTransform, MapsTheParameterByScaleAndOffset) {
    FunctionSpline input([](float t) { return Vec3{t, 0, 0}; });
    SplineTransform transform;
    transform.translation.setValue({0, 0, 0, 2});
    transform.scale.setValue({1, 1, 1, 3});
    transform.appendInput(&input);
    expectNear(transform.evaluate(1), {5, 0, 0});
    ASSERT_EQ(input.evaluations(), 1);
    EXPECT_FLOAT_EQ(input.evaluatedAt[0], 5.0f);
}

// The scale is set to ones, so the only difference from the identity is the translation, which is
// not applied when there is no input.
TEST(SplineTransform, WithoutAnInputAnswersTheOriginEvenWhenTranslated) {
    SplineTransform transform;
    transform.translation.setValue({1, 2, 3, 0});
    transform.scale.setValue({1, 1, 1, 1});
    expectNear(transform.evaluate(0), {0, 0, 0});
}

}  // namespace
}  // namespace tarnwick
