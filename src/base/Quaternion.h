// Quaternion: rotation quaternions (scalar part first) with conversion to and
// from rotation matrices and spherical interpolation for rigid-body motion.
#pragma once

#include "base/Matrix4.h"

namespace tarnwick {

struct Quaternion {
    float w, x, y, z;
};

// Plain 4-vector arithmetic; the results need not be unit length.
Quaternion operator+(const Quaternion& a, const Quaternion& b);
Quaternion operator-(const Quaternion& a, const Quaternion& b);
Quaternion operator-(const Quaternion& q);
Quaternion operator*(const Quaternion& q, float s);

float length(const Quaternion& q);
float squaredLength(const Quaternion& q);
// Divides by the length; a zero quaternion (opposite orientations summed)
// stays zero instead of becoming NaN.
Quaternion normalize(const Quaternion& q);

// True when every component differs by less than EPSILON.
bool nearlyEqual(const Quaternion& a, const Quaternion& b);

// Rotation matrix of q scaled by 2 / |q|^2, so q need not be unit length.
Matrix4 toMatrix(const Quaternion& q);
// Largest-pivot extraction from the rotation block of m.
Quaternion fromMatrix(const Matrix4& m);

// Angle between two unit quaternions as 4-vectors, computed from the chord
// (stable for small angles where acos of the dot product is not).
float angleBetween(const Quaternion& a, const Quaternion& b);
// Spherical interpolation along the shorter arc; a for t <= 0, b for t >= 1.
Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace tarnwick
