// Matrix4: 4 x 4 float matrices in OpenGL's column-major layout, with the
// products, rigid inverses and Euler/TRS builders the geometry code shares.
#pragma once

#include "base/Vec.h"

namespace tarnwick {

// Element (row i, column j) is m[4 * j + i]; the translation sits in
// m[12], m[13], m[14]. This is the layout glLoadMatrixf takes directly.
struct Matrix4 {
    float m[16];

    static constexpr Matrix4 identity() {
        return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    }
};

// Element-wise target += addend.
void add(Matrix4& target, const Matrix4& addend);
// Every element times s.
Matrix4 scaled(const Matrix4& matrix, float s);

// A · B: applies B first, then A (as glMultMatrixf(B) on top of A).
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
// M · (p, 1) without the perspective division.
Vec3 transformPoint(const Matrix4& matrix, Vec3 point);
Vec4 transformVec4(const Matrix4& matrix, Vec4 v);

void transpose(Matrix4& matrix);
// Inverts a rotation-plus-translation matrix in place: the 3 x 3 block is
// transposed and the translation becomes -(R^T t). Scale makes it inexact.
void invertRigid(Matrix4& matrix);

// The matrix W with W · u = cross(v, u), identity outside the 3 x 3 block.
Matrix4 crossMatrix(Vec3 v);

// Rz(z) · Ry(y) · Rx(x), right-handed, in radians: a point is rotated about
// X first, then Y, then Z.
Matrix4 fromEuler(float x, float y, float z);
// T(translation) · fromEuler(eulerAngles) · S(scale): scale, rotate, move.
Matrix4 fromTRS(Vec3 translation, Vec3 eulerAngles, Vec3 scale);

// Blends two rigid transforms: rotation by quaternion slerp, translation
// linearly; t <= 0 and t >= 1 take the end translations exactly.
Matrix4 interpolateRigid(const Matrix4& a, const Matrix4& b, float t);

}  // namespace tarnwick
