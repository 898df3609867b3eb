// Vec2, Vec3 and Vec4: the plain float vectors used by all geometry code,
// with the arithmetic, products and interpolation the operators share.
#pragma once

namespace tarnwick {

struct Vec2 {
    float x, y;
};

struct Vec3 {
    float x, y, z;
};

struct Vec4 {
    float x, y, z, w;
};

Vec2 operator+(Vec2 a, Vec2 b);
Vec2 operator-(Vec2 a, Vec2 b);
Vec2 operator-(Vec2 v);
Vec2 operator*(Vec2 v, float s);
Vec2 operator*(float s, Vec2 v);

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 v);
Vec3 operator*(Vec3 v, float s);
Vec3 operator*(float s, Vec3 v);

Vec4 operator+(Vec4 a, Vec4 b);
Vec4 operator-(Vec4 a, Vec4 b);
Vec4 operator-(Vec4 v);
Vec4 operator*(Vec4 v, float s);
Vec4 operator*(float s, Vec4 v);

// Products and lengths are accumulated in double and rounded once.
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float length(Vec3 v);
// Returns a unit copy; a zero vector stays zero instead of becoming NaN.
Vec3 normalize(Vec3 v);

// True when every component differs by less than EPSILON.
bool nearlyEqual(float a, float b);
bool nearlyEqual(Vec2 a, Vec2 b);
bool nearlyEqual(Vec3 a, Vec3 b);
bool nearlyEqual(Vec4 a, Vec4 b);

// a for t <= 0, b for t >= 1 (both exactly), a + (b - a) * t in float between.
Vec3 lerpClamped(Vec3 a, Vec3 b, float t);

// Right-handed rotation of v about a unit axis by angle radians. A vector
// whose part perpendicular to the axis is shorter than EPSILON is returned
// unchanged, since it has no usable direction to turn.
Vec3 rotateAroundAxis(Vec3 v, Vec3 axis, float angle);

}  // namespace tarnwick
