/*
 * Quaternion arithmetic in which dot products, lengths and normalisation run in double and round
 * once to float. angleBetween measures angles through the chord between two quaternions, and slerp
 * builds on it with a guarded sinc so that coincident rotations do not divide by zero. toMatrix
 * and fromMatrix convert through the column-major Matrix4 layout.
 */
#include "base/Quaternion.h"

#include "base/MathUtil.h"

#include <cmath>

namespace tarnwick {

Quaternion operator+(const Quaternion& a, const Quaternion& b) {
    return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z};
}

Quaternion operator-(const Quaternion& a, const Quaternion& b) {
    return {a.w - b.w, a.x - b.x, a.y - b.y, a.z - b.z};
}

Quaternion operator-(const Quaternion& q) { return {-q.w, -q.x, -q.y, -q.z}; }

Quaternion operator*(const Quaternion& q, float s) {
    return {q.w * s, q.x * s, q.y * s, q.z * s};
}

namespace {

double dot4(const Quaternion& a, const Quaternion& b) {
    return double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// The Euclidean distance between the two as 4-vectors. For unit quaternions an angle φ apart it
// equals 2 sin(φ / 2), which angleBetween inverts with asin.
double chordLength(const Quaternion& from, const Quaternion& to) {
    double dw = double(to.w) - from.w, dx = double(to.x) - from.x;
    double dy = double(to.y) - from.y, dz = double(to.z) - from.z;
    return std::sqrt(dw * dw + dx * dx + dy * dy + dz * dz);
}

double sinc(double u) {
    // Below this size sin(u) / u equals 1 to double precision anyway, and
    // the test also keeps u = 0 from dividing by zero.
    if (u * u + 1.0 == 1.0) {
        return 1.0;
    }
    return std::sin(u) / u;
}

}  // namespace

float length(const Quaternion& q) { return float(std::sqrt(dot4(q, q))); }

float squaredLength(const Quaternion& q) { return float(dot4(q, q)); }

Quaternion normalize(const Quaternion& q) {
    double len = std::sqrt(dot4(q, q));
    if (len == 0.0) {
        return q;
    }
    return {float(q.w / len), float(q.x / len), float(q.y / len), float(q.z / len)};
}

bool nearlyEqual(const Quaternion& a, const Quaternion& b) {
    return nearlyEqual(a.w, b.w) && nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y) && nearlyEqual(a.z, b.z);
}

// Entries are listed column by column, so m[1] = s(xy + wz) is element (row 1, column 0). For q =
// (1, 0, 0, 0): n = 1, s = 2, every off-diagonal term is 0, and the result is the identity.
Matrix4 toMatrix(const Quaternion& q) {
    double w = q.w, x = q.x, y = q.y, z = q.z;
    double n = w * w + x * x + y * y + z * z;
    // A zero quaternion has no rotation; s = 0 turns it into the identity
    // rather than a matrix of NaNs.
    double s = n > 0.0 ? 2.0 / n : 0.0;
    return {{float(1 - s * (y * y + z * z)), float(s * (x * y + w * z)), float(s * (x * z - w * y)), 0,
             float(s * (x * y - w * z)), float(1 - s * (x * x + z * z)), float(s * (y * z + w * x)), 0,
             float(s * (x * z + w * y)), float(s * (y * z - w * x)), float(1 - s * (x * x + y * y)), 0,
             0, 0, 0, 1}};
}

Quaternion fromMatrix(const Matrix4& matrix) {
    const float* m = matrix.m;
    double trace = double(m[0]) + m[5] + m[10];
    // For a unit quaternion the trace is 4w² − 1, so trace > 0 means |w| > 1/2 and k = 2|w| is at
    // least 1. In each branch k is twice the chosen component, which is returned as k / 2. For the
    // identity, trace = 3, k = 2 and h = 0.25, which gives (1, 0, 0, 0).
    if (trace > 0.0) {
        double k = std::sqrt(trace + 1.0);
        double h = 0.5 / k;
        return {float(k / 2), float((m[6] - m[9]) * h), float((m[8] - m[2]) * h),
                float((m[1] - m[4]) * h)};
    }
    // Otherwise the largest diagonal element picks x, y or z as the pivot, which keeps k and h
    // away from a division by zero.
    if (m[0] >= m[5] && m[0] >= m[10]) {
        double k = std::sqrt(m[0] - (double(m[5]) + m[10]) + 1.0);
        double h = 0.5 / k;
        return {float((m[6] - m[9]) * h), float(k / 2), float((m[4] + m[1]) * h),
                float((m[8] + m[2]) * h)};
    }
    if (m[5] >= m[10]) {
        double k = std::sqrt(m[5] - (double(m[0]) + m[10]) + 1.0);
        double h = 0.5 / k;
        return {float((m[8] - m[2]) * h), float((m[4] + m[1]) * h), float(k / 2),
                float((m[9] + m[6]) * h)};
    }
    double k = std::sqrt(m[10] - (double(m[0]) + m[5]) + 1.0);
    double h = 0.5 / k;
    return {float((m[1] - m[4]) * h), float((m[8] + m[2]) * h), float((m[9] + m[6]) * h),
            float(k / 2)};
}

float angleBetween(const Quaternion& a, const Quaternion& b) {
    if (nearlyEqual(a, b)) {
        return 0.0f;
    }
    // a and -a are the same rotation, but as 4-vectors they lie PI apart.
    if (nearlyEqual(b, -a)) {
        return PI;
    }
    // For a negative dot product the chord to -b is measured instead, which keeps the asin
    // argument away from 1. The angle is then PI minus the result.
    if (dot4(a, b) < 0.0) {
        return float(PI - 2.0 * std::asin(chordLength(a, -b) / 2.0));
    }
    return float(2.0 * std::asin(chordLength(a, b) / 2.0));
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t) {
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    // A dot product below EPSILON, not only below zero, flips b to -b, which is the same rotation,
    // so the blend runs along the shorter arc.
    Quaternion target = dot4(a, b) < EPSILON ? -b : b;
    double theta = angleBetween(a, target);
    double u = t;
    // The weights are sin((1 − u)θ) / sin θ and sin(uθ) / sin θ, written through sinc. When θ = 0
    // they become 1 − u and u, a linear blend, instead of 0 / 0. For example, u = 0.25 with a tiny
    // θ gives weights of about 0.75 and 0.25.
    double weightA = sinc((1.0 - u) * theta) * (1.0 - u) / sinc(theta);
    double weightB = sinc(u * theta) * u / sinc(theta);
    double w = weightA * a.w + weightB * target.w;
    double x = weightA * a.x + weightB * target.x;
    double y = weightA * a.y + weightB * target.y;
    double z = weightA * a.z + weightB * target.z;
    // Dividing by len returns a unit quaternion even when the weights come from the near-linear
    // case.
    double len = std::sqrt(w * w + x * x + y * y + z * z);
    return {float(w / len), float(x / len), float(y / len), float(z / len)};
}

}  // namespace tarnwick
