// Tests of SplineNoise: control points from the shared hash, the B-spline
// over uniform knots against the plain Cox-de Boor recursion, and bounded
// work on absurd orders and counts.
#include "spline/SplineNoise.h"

#include "TestSplines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarnwick {
namespace {

using test::expectNear;

// Holds all seven parameters in the order configure sets them, so a case can be written as one
// brace list.
struct NoiseSetup {
    int32_t order;
    float knotOffset;
    Vec3 direction;
    float spacing;
    Vec3 amplitude;
    int32_t seed;
    int32_t count;
};

void configure(SplineNoise& noise, const NoiseSetup& s) {
    noise.order.setValue(s.order);
    noise.knotOffset.setValue(s.knotOffset);
    noise.direction.setValue(s.direction);
    noise.spacing.setValue(s.spacing);
    noise.amplitude.setValue(s.amplitude);
    noise.seed.setValue(s.seed);
    noise.count.setValue(s.count);
}

// With order 1 the curve equals control point i on [i + offset, i + 1 + offset).
Vec3 controlPoint(SplineNoise& noise, int32_t i) {
    // Adding 0.5 puts t in the middle of span i, away from both knots. It uses the cache's own
    // knotOffset so that shifted knots are followed.
    return noise.evaluate(float(i) + noise.knotOffset.getValue() + 0.5f);
}

// The textbook recursion, as the reference the table evaluation must match.
float referenceBasis(const std::vector<float>& knots, int32_t i, int32_t r, float t) {
    // r is the degree, one less than the order. The degree-0 basis is 1 on the half-open span
    // [k_i, k_{i+1}). A term over a zero span is dropped instead of dividing 0 by 0, and knots
    // must exist up to index i + r + 1.
    if (r == 0) return knots[size_t(i)] <= t && t < knots[size_t(i + 1)] ? 1.0f : 0.0f;
    float leftSpan = knots[size_t(i + r)] - knots[size_t(i)];
    float rightSpan = knots[size_t(i + r + 1)] - knots[size_t(i + 1)];
    float left = leftSpan == 0 ? 0 : referenceBasis(knots, i, r - 1, t) * (t - knots[size_t(i)]) / leftSpan;
    float right = rightSpan == 0
                      ? 0
                      : referenceBasis(knots, i + 1, r - 1, t) * (knots[size_t(i + r + 1)] - t) / rightSpan;
    return left + right;
}

// With zero amplitude only the direction shapes the points. (0, 0, 2) normalises to (0, 0, 1), and
// at spacing 1 point i is (0, 0, i). The tolerance of 0 demands exact values.
TEST(SplineNoise, WithoutNoiseFollowsTheNormalisedDirection) {
    SplineNoise noise;
    configure(noise, {1, 0, {0, 0, 2}, 1, {0, 0, 0}, 0, 8});
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        expectNear(controlPoint(noise, i), {0, 0, float(i)}, 0);
    }
}

// Order 2 at 2.5 gives 1.5, lagging one span. Order 1 with offset 0.5 at 2.4 falls in span 1, from
// 1.5 to 2.5, so z = 1. Order 4 at 5 lags by 2 and gives 3, and the 0.5 offset moves that to 2.5.
TEST(SplineNoise, BasisOverUniformKnots) {
    // Control point i is (0, 0, i); the curve's z shows how the basis weighs
    // the points.
    struct Case {
        const char* name;
        int32_t order;
        float knotOffset;
        float t;
        float expectedZ;
    };
    const Case cases[] = {
        {"order 1 is piecewise constant", 1, 0, 2.5f, 2},
        {"order 1 at a knot takes the span that starts there", 1, 0, 3, 3},
        {"order 1 just below a knot", 1, 0, 2.999f, 2},
        {"order 1 with a knot offset", 1, 0.5f, 2.4f, 1},
        {"order 2 interpolates linearly", 2, 0, 2.5f, 1.5f},
        // Inside the full-support range a uniform B-spline reproduces a line,
        // lagging by order / 2.
        {"order 4 reproduces the line", 4, 0, 5, 3},
        {"order 4 with a knot offset", 4, 0.5f, 5, 2.5f},
        {"before the first knot", 4, 0, -0.5f, 0},
        {"at the end of the last basis function", 4, 0, 12, 0},
        {"order 0 is the origin", 0, 0, 2.5f, 0},
        {"a negative order is the origin", -3, 0, 2.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplineNoise noise;
        // Direction (0, 0, 1), spacing 1 and zero amplitude make point i exactly (0, 0, i).
        configure(noise, {c.order, c.knotOffset, {0, 0, 1}, 1, {0, 0, 0}, 0, 8});
        expectNear(noise.evaluate(c.t), {0, 0, c.expectedZ});
    }
}

// Control points are read once at order 1. Each higher order is then checked against the reference
// basis weighting those same points, so the test relies on the order not moving the points.
TEST(SplineNoise, MatchesTheCoxDeBoorRecursion) {
    const NoiseSetup setup = {1, 0.25f, {1, 1, 0}, 0.5f, {1, 0.5f, 2}, 7, 6};
    SplineNoise noise;
    configure(noise, setup);
    std::vector<Vec3> points;
    for (int32_t i = 0; i < setup.count; ++i) points.push_back(controlPoint(noise, i));

    for (int32_t order : {2, 3, 4, 7}) {
        noise.order.setValue(order);
        std::vector<float> knots;
        // Uses count + 2·order uniform knots, j + offset, so that every basis function the
        // reference asks for has the knots it indexes.
        for (int32_t j = 0; j < setup.count + 2 * order; ++j) knots.push_back(float(j) + setup.knotOffset);
        // Steps of 0.37 from before the first knot to past the last, and the
        // knots themselves.
        std::vector<float> parameters;
        // The 0.37 steps rarely land on a knot, so the knots are added as parameters too. That is
        // where the half-open spans of the basis decide the value.
        for (float t = -1.0f; t < float(setup.count + order) + 1.0f; t += 0.37f) parameters.push_back(t);
        for (float k : knots) parameters.push_back(k);
        for (float t : parameters) {
            SCOPED_TRACE(testing::Message() << "order " << order << ", t " << t);
            Vec3 expected = {0, 0, 0};
            for (int32_t i = 0; i < setup.count; ++i) {
                expected = expected + points[size_t(i)] * referenceBasis(knots, i, order - 1, t);
            }
            // The tolerance of 1e-6 leaves room only for rounding differences between the two
            // evaluations.
            expectNear(noise.evaluate(t), expected, 1e-6f);
        }
    }
}

TEST(SplineNoise, NoiseComesFromTheSharedHash) {
    SplineNoise noise;
    // Zero direction and spacing leave only the noise, scaled by amplitude 1, in the point.
    configure(noise, {1, 0, {0, 0, 0}, 0, {1, 1, 1}, 0, 5});
    // Seed 0, point 0 hashes 0, 1370000 and 2740000, folded by |1 - m / 2^30| * 2 - 1.
    expectNear(controlPoint(noise, 0), {-0.43641803f, 0.46187550f, 0.41990885f});
}

// Point i's z must equal point i + 1's x exactly. The x and y of one point must still differ, and
// each value stays within [-1, 1] at amplitude 1.
TEST(SplineNoise, NeighbouringPointsShareOneNoiseValue) {
    SplineNoise noise;
    configure(noise, {1, 0, {0, 0, 0}, 0, {1, 1, 1}, 12345, 5});
    for (int32_t i = 0; i + 1 < 5; ++i) {
        SCOPED_TRACE(i);
        Vec3 p = controlPoint(noise, i);
        Vec3 next = controlPoint(noise, i + 1);
        EXPECT_EQ(p.z, next.x);
        EXPECT_NE(p.x, p.y);
        EXPECT_LE(std::fabs(p.x), 1.0f);
    }
}

TEST(SplineNoise, ANewSeedMovesThePoints) {
    SplineNoise noise;
    configure(noise, {1, 0, {0, 0, 0}, 0, {1, 1, 1}, 3, 4});
    Vec3 before = controlPoint(noise, 2);
    // Only the seed changes between the two reads of point 2.
    noise.seed.setValue(4);
    Vec3 after = controlPoint(noise, 2);
    EXPECT_NE(before.x, after.x);
}

// Only finiteness is checked. Each case must also return at all, so the work stays bounded
// whatever the order or count.
TEST(SplineNoise, AbsurdOrdersAndCountsStayBoundedAndFinite) {
    struct Case {
        const char* name;
        int32_t order;
        int32_t count;
        float t;
    };
    const Case cases[] = {
        {"huge order", INT32_MAX, 4, 100},
        {"huge count", 4, INT32_MAX, 50000},
        {"both huge", INT32_MAX, INT32_MAX, 70000},
        {"negative count", 4, INT32_MIN, 1},
        {"most negative order", INT32_MIN, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplineNoise noise;
        configure(noise, {c.order, 0, {1, 0, 0}, 1, {1, 1, 1}, 9, c.count});
        // Huge counts are evaluated deep inside the range, at 50000 and 70000, not near its start.
        Vec3 p = noise.evaluate(c.t);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

}  // namespace
}  // namespace tarnwick
