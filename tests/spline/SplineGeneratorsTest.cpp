// Tests of SplineSpiral and SplineRamp: the helix, the ramp's ordering of its
// keys, its held ends and equal parameters, and loading a ramp from a stream.
#include "spline/SplineGenerators.h"

#include "TestSplines.h"
#include "core/StreamReader.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::expectNear;

using test::HALF_PI;

// All three expected points fit (sin t, t, cos t). For example t = -π gives (0, -π, -1).
TEST(SplineSpiral, IsAUnitHelixRisingAlongY) {
    struct Case {
        const char* name;
        float t;
        Vec3 expected;
    };
    const Case cases[] = {
        {"start", 0.0f, {0, 0, 1}},
        {"quarter turn", HALF_PI, {1, HALF_PI, 0}},
        {"negative half turn", -2 * HALF_PI, {0, -2 * HALF_PI, -1}},
    };
    // One spiral serves every case and is evaluated with its parameters as constructed.
    SplineSpiral spiral;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(spiral.evaluate(c.t), c.expected);
    }
}

// With the keys reversed, the key at time 2 is (1, 1, 1) and the one at 0 is the origin, so t = 1
// gives halfway. In order, t = 1 of 0..4 gives (0, 4, 8) + 0.25·(4, −4, 0) = (1, 3, 8). With equal
// times, t at or below them gives the start point and t above gives the end point.
TEST(SplineRamp, InterpolatesBetweenKeysAndHoldsItsEnds) {
    struct Case {
        const char* name;
        float t0;
        Vec3 p0;
        float t1;
        Vec3 p1;
        float t;
        Vec3 expected;
    };
    const Case cases[] = {
        {"keys in reverse order, middle", 2, {1, 1, 1}, 0, {0, 0, 0}, 1, {0.5f, 0.5f, 0.5f}},
        {"keys in reverse order, below", 2, {1, 1, 1}, 0, {0, 0, 0}, -5, {0, 0, 0}},
        {"keys in reverse order, above", 2, {1, 1, 1}, 0, {0, 0, 0}, 9, {1, 1, 1}},
        {"keys in order, a quarter in", 0, {0, 4, 8}, 4, {4, 0, 8}, 1, {1, 3, 8}},
        {"equal parameters, at them", 1, {1, 2, 3}, 1, {4, 5, 6}, 1, {1, 2, 3}},
        {"equal parameters, above", 1, {1, 2, 3}, 1, {4, 5, 6}, 1.001f, {4, 5, 6}},
        {"equal parameters, below", 1, {1, 2, 3}, 1, {4, 5, 6}, -3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplineRamp ramp;
        ramp.startTime.setValue(c.t0);
        ramp.startPoint.setValue(c.p0);
        ramp.endTime.setValue(c.t1);
        ramp.endPoint.setValue(c.p1);
        expectNear(ramp.evaluate(c.t), c.expected);
    }
}

// Each key is written as a constFloat time, a zero byte and three fixed values. The start key
// comes first and the end key second.
TEST(SplineRamp, LoadsItsKeysFromTheStream) {
    test::StreamBytes bytes;
    bytes.constFloat(2).byte(0).fixed(1).fixed(2).fixed(3);
    bytes.constFloat(4).byte(0).fixed(5).fixed(6).fixed(7);
    StreamReader stream(bytes.span());
    SplineRamp ramp;
    ramp.load(stream);
    ASSERT_FALSE(stream.failed()) << describe(stream.error());
    // No bytes may be left over, so load read both keys in full.
    EXPECT_EQ(stream.remaining(), 0u);
    // t = 3 is halfway from time 2 to time 4: (1, 2, 3) + 0.5·(4, 4, 4) = (3, 4, 5). t = 0 lies
    // below and holds the start point.
    expectNear(ramp.evaluate(3), {3, 4, 5});
    expectNear(ramp.evaluate(0), {1, 2, 3});
}

}  // namespace
}  // namespace tarnwick
