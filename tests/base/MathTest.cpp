// Tests of the shared vector, matrix, quaternion, colour and clamp helpers:
// matrix layout and rotation directions, rigid inverses, slerp and wrapping.
#include "base/MathUtil.h"
#include "base/Matrix4.h"
#include "base/Quaternion.h"
#include "base/Vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarnwick {
namespace {

// Exact pi, for building expected values independently of the PI constant.
constexpr double TRUE_PI = 3.14159265358979323846;

// Compares with nearlyEqual, so each component must lie strictly within EPSILON (0.001), as the
// nearlyEqual test pins down.
void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_TRUE(nearlyEqual(actual, expected))
        << "got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

void expectNear(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_TRUE(nearlyEqual(actual, expected))
        << "got (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z
        << "), expected (" << expected.w << ", " << expected.x << ", " << expected.y << ", "
        << expected.z << ")";
}

// Matrices use their own per-element tolerance of 1e-5, much tighter than EPSILON.
void expectNear(const Matrix4& actual, const Matrix4& expected) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5) << "element " << i;
    }
}

// Exact float equality, for results that must come out bit for bit, such as the ends of an
// interpolation; -0 and 0 still compare equal.
void expectExact(Vec3 actual, Vec3 expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// Zero rotation and unit scale, so the translation lands in m[12], m[13] and m[14], as the layout
// test checks.
Matrix4 translation(Vec3 t) { return fromTRS(t, {0, 0, 0}, {1, 1, 1}); }

// Rotation of angle radians about a unit axis, built from half-angle terms.
Quaternion axisAngle(Vec3 axis, double angle) {
    // Computed in double and narrowed once per component; the result has unit length only for a
    // unit axis, so the general-axis callers pass a normalized one.
    double s = std::sin(angle / 2);
    return {float(std::cos(angle / 2)), float(axis.x * s), float(axis.y * s), float(axis.z * s)};
}

// ---- Constants -------------------------------------------------------------

TEST(MathConstants, HaveTheirSharedValues) {
    // Shapes and image mappings elsewhere depend on this truncated value.
    EXPECT_EQ(PI, 3.1415f);
    EXPECT_EQ(EPSILON, 0.001f);
    expectExact(ZERO, {0, 0, 0});
    // i % 5 == 0 selects 0, 5, 10 and 15, the diagonal of the 16-element storage.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(IDENTITY.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
    }
}

TEST(MathConstants, DefaultColorIsOpaqueBlackInMemoryOrder) {
    static_assert(sizeof(Color) == 4);
    std::uint8_t bytes[4];
    // Copying the raw bytes checks the memory order r, g, b, a and that only alpha is 255.
    std::memcpy(bytes, &DEFAULT_COLOR, 4);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 255);
}

// ---- Vectors ---------------------------------------------------------------

TEST(Vec, ArithmeticIsComponentWise) {
    expectExact(Vec3{1, 2, 3} + Vec3{10, 20, 30}, {11, 22, 33});
    expectExact(Vec3{1, 2, 3} - Vec3{10, 20, 30}, {-9, -18, -27});
    expectExact(Vec3{1, -2, 3} * 2.0f, {2, -4, 6});
    expectExact(-Vec3{1, -2, 3}, {-1, 2, -3});
    Vec2 v2 = Vec2{1, 2} + Vec2{3, 4} * 2.0f;
    EXPECT_EQ(v2.x, 7);
    EXPECT_EQ(v2.y, 10);
    Vec4 v4 = Vec4{1, 2, 3, 4} - Vec4{4, 3, 2, 1};
    EXPECT_EQ(v4.x, -3);
    EXPECT_EQ(v4.w, 3);
}

TEST(Vec, CrossFollowsTheRightHandRule) {
    struct Case {
        const char* name;
        Vec3 a, b, expected;
    };
    // Worked general case: (1,2,3) × (4,5,6) = (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
    const Case cases[] = {
        {"x cross y is z", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y cross z is x", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"z cross x is y", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"y cross x is minus z", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"general", {1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {"parallel", {1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectExact(cross(c.a, c.b), c.expected);
    }
}

TEST(Vec, DotLengthAndNormalize) {
    // 1·4 − 2·5 + 3·6 = 12 and √(9 + 16 + 144) = 13; normalizing the zero vector must give zero
    // back, not NaNs.
    EXPECT_EQ(dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_EQ(length(Vec3{3, 4, 12}), 13.0f);
    expectNear(normalize(Vec3{3, 0, -4}), {0.6f, 0, -0.8f});
    expectExact(normalize(Vec3{0, 0, 0}), {0, 0, 0});
}

TEST(Vec, NearlyEqualNeedsEveryComponentStrictlyWithinEpsilon) {
    struct Case {
        const char* name;
        Vec4 a, b;
        bool expected;
    };
    // "exactly epsilon apart" expects false: the bound is strict, so a difference of EPSILON
    // itself fails.
    const Case cases[] = {
        {"identical", {1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {"just inside", {0, 0, 0, 0}, {0.0009f, -0.0009f, 0.0009f, -0.0009f}, true},
        {"exactly epsilon apart", {0, 0, 0, 0}, {0, 0, EPSILON, 0}, false},
        {"x off", {0, 0, 0, 0}, {0.002f, 0, 0, 0}, false},
        {"y off", {0, 0, 0, 0}, {0, -0.002f, 0, 0}, false},
        {"z off", {0, 0, 0, 0}, {0, 0, 0.002f, 0}, false},
        {"w off", {0, 0, 0, 0}, {0, 0, 0, 0.002f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nearlyEqual(c.a, c.b), c.expected);
    }
    // The Vec3 and Vec2 overloads keep the same rule: 0.0009 off passes, 0.002 off fails.
    EXPECT_TRUE(nearlyEqual(Vec3{1, 1, 1}, Vec3{1.0005f, 0.9995f, 1.0009f}));
    EXPECT_FALSE(nearlyEqual(Vec3{1, 1, 1}, Vec3{1, 1, 1.002f}));
    EXPECT_TRUE(nearlyEqual(Vec2{1, 1}, Vec2{1.0005f, 0.9995f}));
    EXPECT_FALSE(nearlyEqual(Vec2{1, 1}, Vec2{1, 1.002f}));
}

TEST(LerpClamped, ReturnsTheEndsExactlyOutsideTheUnitInterval) {
    Vec3 a{0.1f, -7.3f, 1e6f};
    Vec3 b{3.3f, 2.9f, -4.5f};
    // t ≤ 0 and t ≥ 1 must return a and b bit for bit, even with components as far apart as 1e6
    // and −4.5.
    expectExact(lerpClamped(a, b, -1), a);
    expectExact(lerpClamped(a, b, 0), a);
    expectExact(lerpClamped(a, b, 1), b);
    expectExact(lerpClamped(a, b, 2), b);
}

TEST(LerpClamped, RoundsTheStepToFloatBeforeAdding) {
    // Worked: 0 + 4·0.25 = 1, 2 + 4·0.25 = 3, −4 + 8·0.25 = −2, all exact in float.
    expectExact(lerpClamped({0, 2, -4}, {4, 6, 4}, 0.25f), {1, 3, -2});
    // (10 - 1) * 0.1f rounds up to 0.90000004f; adding that gives one ulp
    // above 1.9f, where a single rounding of the exact sum gives 1.9f.
    Vec3 r = lerpClamped({1, 1, 1}, {10, 10, 10}, 0.1f);
    EXPECT_EQ(r.x, std::nextafter(1.9f, 2.0f));
}

TEST(RotateAroundAxis, TurnsRightHandedAndKeepsTheAxialPart) {
    struct Case {
        const char* name;
        Vec3 v, axis;
        float angle;
        Vec3 expected;
    };
    // Built from TRUE_PI rather than the truncated PI; expectNear's EPSILON covers the remaining
    // float rounding.
    const float quarter = float(TRUE_PI / 2);
    const Case cases[] = {
        {"x about z turns to y", {1, 0, 0}, {0, 0, 1}, quarter, {0, 1, 0}},
        {"y about x turns to z", {0, 1, 0}, {1, 0, 0}, quarter, {0, 0, 1}},
        {"z about y turns to x", {0, 0, 1}, {0, 1, 0}, quarter, {1, 0, 0}},
        {"negative angle turns back", {1, 0, 0}, {0, 0, 1}, -quarter, {0, -1, 0}},
        {"axial part kept", {2, 0, 5}, {0, 0, 1}, quarter, {0, 2, 5}},
        {"half turn", {1, 1, 0}, {0, 0, 1}, float(TRUE_PI), {-1, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(rotateAroundAxis(c.v, c.axis, c.angle), c.expected);
    }
}

TEST(RotateAroundAxis, LeavesVectorsAlongTheAxisUnchanged) {
    // A vector along the axis has no perpendicular part to turn and must come back exactly.
    expectExact(rotateAroundAxis({0, 0, 5}, {0, 0, 1}, 1.0f), {0, 0, 5});
    expectExact(rotateAroundAxis({0, -3, 0}, {0, 1, 0}, 2.0f), {0, -3, 0});
    // A perpendicular part shorter than EPSILON has no usable direction.
    expectExact(rotateAroundAxis({0.0005f, 0, 1}, {0, 0, 1}, 1.0f), {0.0005f, 0, 1});
}

// ---- Matrices --------------------------------------------------------------

TEST(Matrix4Layout, ElementRowIColumnJIsAtFourJPlusI) {
    // A = elements 1..16 in storage order, B = 17..32.
    Matrix4 a, b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = float(i + 1);
        b.m[i] = float(i + 17);
    }
    // The sums in the comments below: 2·25 + 6·26 + 10·27 + 14·28 = 50 + 156 + 270 + 392 = 868 for
    // m[9], index 4·2 + 1, and 51 + 126 + 209 + 300 = 686 for m[2].
    Matrix4 product = multiply(a, b);
    // Row 1, column 2: 2*25 + 6*26 + 10*27 + 14*28.
    EXPECT_EQ(product.m[9], 868.0f);
    // Row 2, column 0: 3*17 + 7*18 + 11*19 + 15*20.
    EXPECT_EQ(product.m[2], 686.0f);
    // The translation sits in column 3, elements 12 to 14.
    EXPECT_EQ(translation({4, 5, 6}).m[12], 4.0f);
    EXPECT_EQ(translation({4, 5, 6}).m[13], 5.0f);
    EXPECT_EQ(translation({4, 5, 6}).m[14], 6.0f);
}

TEST(Matrix4Multiply, AppliesTheRightOperandFirst) {
    Matrix4 move = translation({1, 2, 3});
    Matrix4 grow = fromTRS({0, 0, 0}, {0, 0, 0}, {2, 2, 2});
    // multiply(move, grow) scales first: (1,1,1) → (2,2,2) → (3,4,5); the reverse order moves
    // first: (2,3,4) → (4,6,8).
    expectExact(transformPoint(multiply(move, grow), {1, 1, 1}), {3, 4, 5});
    expectExact(transformPoint(multiply(grow, move), {1, 1, 1}), {4, 6, 8});
    expectNear(multiply(IDENTITY, move), move);
}

TEST(Matrix4Transform, PointTakesWAsOneAndVec4UsesAllRows) {
    expectExact(transformPoint(fromTRS({1, 2, 3}, {0, 0, 0}, {2, 2, 2}), {1, 1, 1}), {3, 4, 5});

    Matrix4 m = translation({1, 2, 3});
    m.m[11] = -1;  // row 3, column 2: w' = -z, as in a perspective projection
    m.m[15] = 0;
    // With w = 0 the translation column drops out, leaving (1, 1, 4), and w' = −z = −4.
    Vec4 direction = transformVec4(m, {1, 1, 4, 0});
    EXPECT_EQ(direction.x, 1);
    EXPECT_EQ(direction.y, 1);
    EXPECT_EQ(direction.z, 4);
    EXPECT_EQ(direction.w, -4);
    // With w = 1 the translation adds (1, 2, 3), giving (2, 3, 7); w' stays −4 because m[15] is 0.
    Vec4 point = transformVec4(m, {1, 1, 4, 1});
    EXPECT_EQ(point.x, 2);
    EXPECT_EQ(point.y, 3);
    EXPECT_EQ(point.z, 7);
    EXPECT_EQ(point.w, -4);
    // transformPoint ignores row 3 and never divides.
    expectExact(transformPoint(m, {1, 1, 4}), {2, 3, 7});
}

TEST(Matrix4Elementwise, AddAndScaled) {
    Matrix4 sum = IDENTITY;
    // add changes sum in place: the diagonal becomes 2, m[15] included, and the translation stays
    // (1, 2, 3), so m[13] is 2.
    add(sum, translation({1, 2, 3}));
    EXPECT_EQ(sum.m[0], 2);
    EXPECT_EQ(sum.m[4], 0);
    EXPECT_EQ(sum.m[13], 2);
    EXPECT_EQ(sum.m[15], 2);
    Matrix4 half = scaled(sum, 0.5f);
    EXPECT_EQ(half.m[0], 1);
    EXPECT_EQ(half.m[13], 1);
    EXPECT_EQ(sum.m[0], 2) << "scaled must not change its argument";
}

TEST(Matrix4Transpose, SwapsRowsAndColumns) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = float(i);
    }
    transpose(m);
    // After transpose the value first stored at index 4·row + col must sit at 4·col + row.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(m.m[4 * col + row], float(4 * row + col)) << row << "," << col;
        }
    }
}

TEST(Matrix4InvertRigid, UndoesRotationAndTranslation) {
    Matrix4 m = fromTRS({1, 0, 0}, {0, 0, float(TRUE_PI / 2)}, {1, 1, 1});
    Matrix4 inverse = m;
    invertRigid(inverse);
    // m turns a quarter turn about z and then moves by (1, 0, 0), so the origin maps to (1, 0, 0)
    // and the inverse must map that back.
    expectNear(transformPoint(inverse, {1, 0, 0}), {0, 0, 0});
    // (1, 1, 0) turns to (-1, 1, 0) and shifts to (0, 1, 0); undo that.
    expectNear(transformPoint(inverse, {0, 1, 0}), {1, 1, 0});

    // Arbitrary angles with unit scale, as every matrix passed to invertRigid here has; the
    // inverse must cancel from either side.
    Matrix4 general = fromTRS({1, -2, 3}, {0.3f, -0.7f, 1.1f}, {1, 1, 1});
    Matrix4 generalInverse = general;
    invertRigid(generalInverse);
    expectNear(multiply(generalInverse, general), IDENTITY);
    expectNear(multiply(general, generalInverse), IDENTITY);
}

TEST(Matrix4CrossMatrix, MapsUToVCrossU) {
    Vec3 v{1, -2, 3};
    Matrix4 w = crossMatrix(v);
    const Vec3 us[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 5, -6}};
    // w must act on u as v × u for each basis vector and a general one, while its translation
    // elements stay 0 and m[15] stays 1.
    for (Vec3 u : us) {
        expectExact(transformPoint(w, u), cross(v, u));
    }
    EXPECT_EQ(w.m[15], 1);
    EXPECT_EQ(w.m[3], 0);
    EXPECT_EQ(w.m[12], 0);
    EXPECT_EQ(w.m[13], 0);
    EXPECT_EQ(w.m[14], 0);
}

TEST(Matrix4FromEuler, RotatesRightHandedAboutEachAxis) {
    struct Case {
        const char* name;
        Vec3 angles, point, expected;
    };
    // q uses the truncated PI, so each turn is about 5e-5 short of a quarter, far below EPSILON.
    const float q = PI / 2;
    const Case cases[] = {
        {"about z, x turns to y", {0, 0, q}, {1, 0, 0}, {0, 1, 0}},
        {"about x, y turns to z", {q, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"about y, z turns to x", {0, q, 0}, {0, 0, 1}, {1, 0, 0}},
        {"about y, x turns to minus z", {0, q, 0}, {1, 0, 0}, {0, 0, -1}},
        // Order: about X first, then Y, then Z.
        {"x then z", {q, 0, q}, {0, 1, 0}, {0, 0, 1}},
        {"x then y", {q, q, 0}, {0, 1, 0}, {1, 0, 0}},
        {"y then z", {0, q, q}, {0, 0, 1}, {0, 1, 0}},
    };
    // Worked order: in "x then y", (0, 1, 0) turns about x to (0, 0, 1), then about y to (1, 0,
    // 0); in "y then z", (0, 0, 1) turns to (1, 0, 0), then to (0, 1, 0).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(transformPoint(fromEuler(c.angles.x, c.angles.y, c.angles.z), c.point),
                   c.expected);
    }
}

TEST(Matrix4FromEuler, IsRzTimesRyTimesRx) {
    float x = 0.4f, y = -1.2f, z = 2.5f;
    // The rightmost factor acts first, so Rz · Ry · Rx applies the x rotation first, the order the
    // previous test shows.
    Matrix4 composed = multiply(fromEuler(0, 0, z), multiply(fromEuler(0, y, 0), fromEuler(x, 0, 0)));
    expectNear(fromEuler(x, y, z), composed);
}

TEST(Matrix4FromTRS, ScalesThenRotatesThenTranslates) {
    Matrix4 m = fromTRS({10, 0, 0}, {0, 0, PI / 2}, {2, 1, 1});
    // (1, 0, 0) -> scaled (2, 0, 0) -> turned (0, 2, 0) -> moved (10, 2, 0).
    expectNear(transformPoint(m, {1, 0, 0}), {10, 2, 0});
    // (0, 1, 0) is not scaled: turned to (-1, 0, 0), moved to (9, 0, 0).
    expectNear(transformPoint(m, {0, 1, 0}), {9, 0, 0});
    // Indices 3, 7, 11 and 15 form row 3, which must stay (0, 0, 0, 1).
    EXPECT_EQ(m.m[3], 0);
    EXPECT_EQ(m.m[7], 0);
    EXPECT_EQ(m.m[11], 0);
    EXPECT_EQ(m.m[15], 1);
}

// ---- Quaternions -----------------------------------------------------------

TEST(Quaternion, ArithmeticAndLength) {
    // Components run w, x, y, z, the order axisAngle fills: {1,2,3,4} + 2·{1,0,−1,0} = {3,2,1,4};
    // 1 + 4 + 4 + 16 = 25 and √25 = 5.
    Quaternion q = Quaternion{1, 2, 3, 4} + Quaternion{1, 0, -1, 0} * 2.0f;
    expectNear(q, {3, 2, 1, 4});
    expectNear(q - Quaternion{3, 2, 1, 4}, {0, 0, 0, 0});
    EXPECT_EQ(squaredLength(Quaternion{1, 2, 2, 4}), 25.0f);
    EXPECT_EQ(length(Quaternion{1, 2, 2, 4}), 5.0f);
    expectNear(normalize(Quaternion{1, 2, 2, 4}), {0.2f, 0.4f, 0.4f, 0.8f});
    // The zero quaternion normalizes to zero, not to NaNs.
    expectNear(normalize(Quaternion{0, 0, 0, 0}), {0, 0, 0, 0});
}

TEST(QuaternionToMatrix, MatchesFromEulerForEachAxis) {
    struct Case {
        const char* name;
        Vec3 axis;
    };
    const Case cases[] = {{"x", {1, 0, 0}}, {"y", {0, 1, 0}}, {"z", {0, 0, 1}}};
    const double angle = 0.9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 euler = c.axis * float(angle);
        // The same angle about one axis, given to fromEuler on that axis alone, must give the same
        // matrix.
        expectNear(toMatrix(axisAngle(c.axis, angle)), fromEuler(euler.x, euler.y, euler.z));
    }
}

TEST(QuaternionToMatrix, IgnoresTheLengthOfQ) {
    Quaternion q = axisAngle(normalize(Vec3{1, 2, -1}), 1.3);
    // q·3 has length 3 yet must give the matrix of q.
    expectNear(toMatrix(q * 3.0f), toMatrix(q));
    // A zero quaternion carries no rotation; it must not turn into NaNs.
    expectNear(toMatrix({0, 0, 0, 0}), IDENTITY);
}

TEST(QuaternionFromMatrix, RoundTripsThroughEveryPivot) {
    // Which of four conditions on toMatrix(q) a case is built to meet: a positive trace, or m[0],
    // m[5] or m[10] as the largest diagonal element.
    enum Pivot { Trace, M0, M5, M10 };
    struct Case {
        const char* name;
        Quaternion q;
        Pivot pivot;
    };
    // Each q has w > 0 and, for the diagonal pivots, a positive pivot
    // component, so the round trip must give q itself, not -q.
    const Case cases[] = {
        {"positive trace", normalize(Quaternion{0.9f, 0.2f, -0.3f, 0.1f}), Trace},
        {"x largest", normalize(Quaternion{0.1f, 0.9f, 0.3f, -0.2f}), M0},
        {"y largest", normalize(Quaternion{0.2f, -0.3f, 0.9f, 0.1f}), M5},
        {"z largest", normalize(Quaternion{0.15f, 0.2f, -0.35f, 0.9f}), M10},
        {"x and y tie, x wins", normalize(Quaternion{0.01f, 0.7f, 0.7f, 0}), M0},
        {"half turn about z", {0, 0, 0, 1}, M10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 m = toMatrix(c.q);
        float trace = m.m[0] + m.m[5] + m.m[10];
        // Ties go to the earlier element: m[0] needs only ≥ both others, m[5] must beat m[0]
        // strictly and m[10] must beat both strictly, which "x and y tie, x wins" relies on.
        switch (c.pivot) {
        case Trace:
            EXPECT_GT(trace, 0);
            break;
        case M0:
            EXPECT_LE(trace, 0);
            EXPECT_TRUE(m.m[0] >= m.m[5] && m.m[0] >= m.m[10]);
            break;
        case M5:
            EXPECT_LE(trace, 0);
            EXPECT_TRUE(m.m[5] > m.m[0] && m.m[5] >= m.m[10]);
            break;
        case M10:
            EXPECT_LE(trace, 0);
            EXPECT_TRUE(m.m[10] > m.m[0] && m.m[10] > m.m[5]);
            break;
        }
        // fromMatrix must give q itself, sign included, and its matrix must match m again.
        expectNear(fromMatrix(m), c.q);
        expectNear(toMatrix(fromMatrix(m)), m);
    }
}

TEST(QuaternionAngleBetween, IsTheAngleBetweenTheFourVectors) {
    const Quaternion identity{1, 0, 0, 0};
    const Quaternion quarterX = axisAngle({1, 0, 0}, TRUE_PI / 2);
    struct Case {
        const char* name;
        Quaternion a, b;
        float expected;
    };
    // The expected angle is half the rotation angle: a quarter turn about x gives π/4. Components
    // 0.0005 apart, under EPSILON, must give 0, and the "opposite" and "negative dot" cases expect
    // values built from the truncated PI, to 1e-6.
    const Case cases[] = {
        {"same", quarterX, quarterX, 0},
        {"nearly equal", identity, {1, 0.0005f, 0, 0}, 0},
        {"opposite", quarterX, -quarterX, PI},
        {"quarter turn is an eighth of the circle", identity, quarterX, float(TRUE_PI / 4)},
        {"negative dot", identity, -quarterX, float(PI - TRUE_PI / 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(angleBetween(c.a, c.b), c.expected, 1e-6);
    }
}

TEST(QuaternionSlerp, InterpolatesAlongTheShorterArc) {
    const Quaternion identity{1, 0, 0, 0};
    const Quaternion quarterX = axisAngle({1, 0, 0}, TRUE_PI / 2);
    const Quaternion tilted = axisAngle(normalize(Vec3{1, 1, 0}), 0.8);
    struct Case {
        const char* name;
        Quaternion a, b;
        float t;
        Quaternion expected;
    };
    // "halfway to a quarter turn" must land on an eighth turn about x; negating the far end, the
    // same rotation, must not change that result.
    const Case cases[] = {
        {"identical ends", tilted, tilted, 0.5f, tilted},
        {"halfway to a quarter turn", identity, quarterX, 0.5f, axisAngle({1, 0, 0}, TRUE_PI / 4)},
        {"a quarter of the way", identity, quarterX, 0.25f, axisAngle({1, 0, 0}, TRUE_PI / 8)},
        {"negated end takes the short way", identity, -quarterX, 0.5f,
         axisAngle({1, 0, 0}, TRUE_PI / 4)},
        {"general axis", identity, tilted, 0.5f, axisAngle(normalize(Vec3{1, 1, 0}), 0.4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion r = slerp(c.a, c.b, c.t);
        expectNear(r, c.expected);
        // Every result must keep unit length to 1e-6.
        EXPECT_NEAR(length(r), 1.0f, 1e-6);
    }
}

TEST(QuaternionSlerp, ReturnsTheEndsOutsideTheUnitInterval) {
    const Quaternion a = axisAngle({0, 1, 0}, 0.3);
    const Quaternion b = axisAngle({0, 0, 1}, 1.7);
    // t ≤ 0 gives a's components exactly and t ≥ 1 gives b's, compared with EXPECT_EQ, not a
    // tolerance.
    for (float t : {-1.0f, 0.0f}) {
        Quaternion r = slerp(a, b, t);
        EXPECT_EQ(r.w, a.w);
        EXPECT_EQ(r.y, a.y);
    }
    for (float t : {1.0f, 2.0f}) {
        Quaternion r = slerp(a, b, t);
        EXPECT_EQ(r.w, b.w);
        EXPECT_EQ(r.z, b.z);
    }
}

TEST(QuaternionSlerp, FlipsTheEndWhenTheDotIsBelowEpsilon) {
    // Dot 0.0005: not negative, but under EPSILON, so the far end is negated.
    const Quaternion a{1, 0, 0, 0};
    const Quaternion b = normalize(Quaternion{0.0005f, 1, 0, 0});
    // b is nearly a half turn about x, with w ≈ 0.0005; once flipped to about (−0.0005, −1, 0, 0),
    // the halfway point from a lies near (0.707, −0.707, 0, 0).
    Quaternion r = slerp(a, b, 0.5f);
    EXPECT_GT(r.w, 0.7f);
    EXPECT_LT(r.x, -0.7f);
}

TEST(InterpolateRigid, SlerpsRotationAndLerpsTranslation) {
    Matrix4 a = fromTRS({0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    Matrix4 b = fromTRS({2, 4, -6}, {0, 0, float(TRUE_PI / 2)}, {1, 1, 1});
    // Halfway between identity and a move of (2, 4, −6) with a quarter turn about z is a move of
    // (1, 2, −3) with an eighth turn.
    expectNear(interpolateRigid(a, b, 0.5f),
               fromTRS({1, 2, -3}, {0, 0, float(TRUE_PI / 4)}, {1, 1, 1}));

    Matrix4 before = interpolateRigid(a, b, -1);
    expectNear(before, a);
    Matrix4 after = interpolateRigid(a, b, 2);
    expectNear(after, b);
    // At t = 2 the translation and m[15] must be b's exactly, not merely near.
    EXPECT_EQ(after.m[12], 2);
    EXPECT_EQ(after.m[13], 4);
    EXPECT_EQ(after.m[14], -6);
    EXPECT_EQ(after.m[15], 1);
}

// ---- Colours and clamps ----------------------------------------------------

TEST(Color, ArithmeticWrapsAndTruncatesPerByte) {
    struct Case {
        const char* name;
        Color actual, expected;
    };
    // Each byte works modulo 256: 250 + 10 = 260 → 4, 255 + 1 → 0, 128 + 128 → 0, 5 − 10 → 251.
    // Scaling drops the fraction: 255 · 0.5 = 127.5 → 127, 3 · 0.5 → 1, 255 · 0.555 = 141.525 →
    // 141.
    const Case cases[] = {
        {"add", Color{10, 20, 30, 40} + Color{1, 2, 3, 4}, {11, 22, 33, 44}},
        {"add wraps", Color{250, 255, 128, 0} + Color{10, 1, 128, 0}, {4, 0, 0, 0}},
        {"subtract", Color{10, 20, 30, 40} - Color{1, 2, 3, 4}, {9, 18, 27, 36}},
        {"subtract wraps", Color{5, 0, 0, 255} - Color{10, 1, 0, 0}, {251, 255, 0, 255}},
        {"scale truncates", Color{255, 100, 3, 1} * 0.5f, {127, 50, 1, 0}},
        {"scale truncates down", Color{100, 200, 9, 255} * 0.555f, {55, 111, 4, 141}},
        {"scale by one", Color{1, 2, 3, 4} * 1.0f, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.r, c.expected.r);
        EXPECT_EQ(c.actual.g, c.expected.g);
        EXPECT_EQ(c.actual.b, c.expected.b);
        EXPECT_EQ(c.actual.a, c.expected.a);
    }
}

TEST(Color, EqualityComparesEveryByte) {
    EXPECT_TRUE((Color{1, 2, 3, 4} == Color{1, 2, 3, 4}));
    EXPECT_FALSE((Color{1, 2, 3, 4} == Color{1, 2, 3, 5}));
    EXPECT_FALSE((Color{0, 2, 3, 4} == Color{1, 2, 3, 4}));
    // DEFAULT_COLOR equals opaque black, {0, 0, 0, 255}.
    EXPECT_TRUE((Color{0, 0, 0, 255} == DEFAULT_COLOR));
}

TEST(Clamp, LimitsToTheRange) {
    struct Case {
        const char* name;
        float value, expected;
    };
    const Case cases[] = {
        {"below", -2.5f, -1}, {"inside", 0.25f, 0.25f}, {"above", 7, 2},
        {"at low end", -1, -1}, {"at high end", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float f = c.value;
        // clamp changes its argument in place and serves float and int alike; int(c.value)
        // truncates first, so −2.5 becomes −2 before clamping to −1, and 0.25 becomes 0.
        clamp(f, -1.0f, 2.0f);
        EXPECT_EQ(f, c.expected);
        int i = int(c.value);
        clamp(i, -1, 2);
        EXPECT_EQ(i, int(c.expected));
    }
    // clampByte limits an int to 0..255, both ends included.
    EXPECT_EQ(clampByte(-1), 0);
    EXPECT_EQ(clampByte(0), 0);
    EXPECT_EQ(clampByte(17), 17);
    EXPECT_EQ(clampByte(255), 255);
    EXPECT_EQ(clampByte(256), 255);
}

}  // namespace
}  // namespace tarnwick
