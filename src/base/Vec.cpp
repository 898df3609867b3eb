/*
 * Vector arithmetic for Vec2, Vec3 and Vec4. The operators stay in float, while dot, cross, length
 * and normalize accumulate in double and round once. nearlyEqual compares each component against
 * EPSILON, and rotateAroundAxis is built from dot, cross and normalize.
 */
#include "base/Vec.h"

#include "base/MathUtil.h"

#include <cmath>

namespace tarnwick {

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator-(Vec2 v) { return {-v.x, -v.y}; }
Vec2 operator*(Vec2 v, float s) { return {v.x * s, v.y * s}; }
Vec2 operator*(float s, Vec2 v) { return v * s; }

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator-(Vec3 v) { return {-v.x, -v.y, -v.z}; }
Vec3 operator*(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vec3 operator*(float s, Vec3 v) { return v * s; }

Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 operator-(Vec4 v) { return {-v.x, -v.y, -v.z, -v.w}; }
Vec4 operator*(Vec4 v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
Vec4 operator*(float s, Vec4 v) { return v * s; }

namespace {

double dotDouble(Vec3 a, Vec3 b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

}  // namespace

// For example, dot((1, 2, 3), (4, 5, 6)) = 4 + 10 + 18 = 32.
float dot(Vec3 a, Vec3 b) { return float(dotDouble(a, b)); }

// Right-handed: cross((1, 0, 0), (0, 1, 0)) = (0, 0, 1).
Vec3 cross(Vec3 a, Vec3 b) {
    return {float(double(a.y) * b.z - double(a.z) * b.y),
            float(double(a.z) * b.x - double(a.x) * b.z),
            float(double(a.x) * b.y - double(a.y) * b.x)};
}

float length(Vec3 v) { return float(std::sqrt(dotDouble(v, v))); }

// A zero vector comes back unchanged rather than as NaNs.
Vec3 normalize(Vec3 v) {
    double len = std::sqrt(dotDouble(v, v));
    if (len == 0.0) {
        return v;
    }
    return {float(v.x / len), float(v.y / len), float(v.z / len)};
}

// The comparison is strict, so a difference of exactly EPSILON counts as unequal, and NaN is never
// equal to anything.
bool nearlyEqual(float a, float b) { return std::fabs(a - b) < EPSILON; }

bool nearlyEqual(Vec2 a, Vec2 b) { return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y); }

bool nearlyEqual(Vec3 a, Vec3 b) {
    return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y) && nearlyEqual(a.z, b.z);
}

bool nearlyEqual(Vec4 a, Vec4 b) {
    return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y) && nearlyEqual(a.z, b.z) && nearlyEqual(a.w, b.w);
}

Vec3 lerpClamped(Vec3 a, Vec3 b, float t) {
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    // Difference and step are each rounded to float before the addition, so
    // results match a float-only evaluation bit for bit.
    Vec3 step = (b - a) * t;
    return a + step;
}

// along is the projection of v onto axis, which is exact only for a unit axis, and across is the
// perpendicular part. The result turns across by angle in the plane spanned by across and
// cross(axis, across).
Vec3 rotateAroundAxis(Vec3 v, Vec3 axis, float angle) {
    Vec3 along = axis * dot(v, axis);
    Vec3 across = v - along;
    float radius = length(across);
    // A v that lies (nearly) on the axis has nothing to turn and is returned unchanged, which also
    // keeps a near-zero vector away from normalize.
    if (radius < EPSILON) {
        return v;
    }
    // sideways is a unit vector at right angles to axis and across, so the radius factor restores
    // the size. For example, v = (1, 0, 0), axis (0, 0, 1) and angle PI / 2 give about (0, 1, 0).
    Vec3 sideways = normalize(cross(axis, across));
    return along + across * float(std::cos(double(angle))) +
           sideways * float(radius * std::sin(double(angle)));
}

}  // namespace tarnwick
