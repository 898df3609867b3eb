/*
 * Column-major matrix helpers: element (row, col) sits at m[4 * col + row], and products and
 * transforms accumulate in double before a single rounding to float. fromEuler goes through
 * fromTRS with unit scale. interpolateRigid splits each matrix into a quaternion rotation and a
 * translation and blends the two separately.
 */
#include "base/Matrix4.h"

#include "base/Quaternion.h"

#include <cmath>
#include <utility>

namespace tarnwick {

void add(Matrix4& target, const Matrix4& addend) {
    for (int i = 0; i < 16; ++i) {
        target.m[i] += addend.m[i];
    }
}

Matrix4 scaled(const Matrix4& matrix, float s) {
    Matrix4 result;
    for (int i = 0; i < 16; ++i) {
        result.m[i] = matrix.m[i] * s;
    }
    return result;
}

// Element (row, col) is the sum over k of A(row, k) · B(k, col), that is a.m[4k + row] · b.m[4col
// + k]. Every element of result is written, so it needs no initialisation.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 result;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += double(a.m[4 * k + row]) * b.m[4 * col + k];
            }
            result.m[4 * col + row] = float(sum);
        }
    }
    return result;
}

// Uses only the first three rows with w = 1, so m[12..14] add the translation. The bottom row is
// ignored.
Vec3 transformPoint(const Matrix4& matrix, Vec3 point) {
    const float* m = matrix.m;
    double x = point.x, y = point.y, z = point.z;
    return {float(m[0] * x + m[4] * y + m[8] * z + m[12]),
            float(m[1] * x + m[5] * y + m[9] * z + m[13]),
            float(m[2] * x + m[6] * y + m[10] * z + m[14])};
}

// Unlike transformPoint, w scales the translation column and the fourth row is kept, so w = 0
// transforms a direction.
Vec4 transformVec4(const Matrix4& matrix, Vec4 v) {
    const float* m = matrix.m;
    double x = v.x, y = v.y, z = v.z, w = v.w;
    return {float(m[0] * x + m[4] * y + m[8] * z + m[12] * w),
            float(m[1] * x + m[5] * y + m[9] * z + m[13] * w),
            float(m[2] * x + m[6] * y + m[10] * z + m[14] * w),
            float(m[3] * x + m[7] * y + m[11] * z + m[15] * w)};
}

// Each element above the diagonal is swapped with its mirror exactly once. Limiting row to below
// col keeps a pair from being swapped back.
void transpose(Matrix4& matrix) {
    for (int col = 1; col < 4; ++col) {
        for (int row = 0; row < col; ++row) {
            std::swap(matrix.m[4 * col + row], matrix.m[4 * row + col]);
        }
    }
}

void invertRigid(Matrix4& matrix) {
    float* m = matrix.m;
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[6], m[9]);
    // m now holds R^T; row i of R^T is read along index 4j + i.
    double tx = m[12], ty = m[13], tz = m[14];
    for (int i = 0; i < 3; ++i) {
        // Translation element i becomes minus the dot product of row i of R^T with t. For example,
        // R = identity and t = (1, 2, 3) give (-1, -2, -3). The bottom row m[3], m[7], m[11],
        // m[15] is left as it was.
        m[12 + i] = float(-(m[i] * tx + m[4 + i] * ty + m[8 + i] * tz));
    }
}

Matrix4 crossMatrix(Vec3 v) {
    // Columns of the rows [0, -z, y; z, 0, -x; -y, x, 0].
    return {{0, v.z, -v.y, 0,
             -v.z, 0, v.x, 0,
             v.y, -v.x, 0, 0,
             0, 0, 0, 1}};
}

namespace {

// The 3 x 3 block of Rz(z) · Ry(y) · Rx(x), column-major, kept in double so
// that fromTRS can fold its scale in before the single rounding to float.
struct EulerBlock {
    double r[9];
};

EulerBlock eulerBlock(float x, float y, float z) {
    double cx = std::cos(double(x)), sx = std::sin(double(x));
    double cy = std::cos(double(y)), sy = std::sin(double(y));
    double cz = std::cos(double(z)), sz = std::sin(double(z));
    return {{cz * cy, sz * cy, -sy,
             cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx,
             cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx}};
}

}  // namespace

Matrix4 fromEuler(float x, float y, float z) {
    return fromTRS({0, 0, 0}, {x, y, z}, {1, 1, 1});
}

// Column col of the rotation block is multiplied by scale component col, which applies S before R.
// Starting from the identity leaves the bottom row at (0, 0, 0, 1).
Matrix4 fromTRS(Vec3 translation, Vec3 eulerAngles, Vec3 scale) {
    EulerBlock block = eulerBlock(eulerAngles.x, eulerAngles.y, eulerAngles.z);
    const double factors[3] = {scale.x, scale.y, scale.z};
    Matrix4 result = Matrix4::identity();
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            result.m[4 * col + row] = float(block.r[3 * col + row] * factors[col]);
        }
    }
    result.m[12] = translation.x;
    result.m[13] = translation.y;
    result.m[14] = translation.z;
    return result;
}

Matrix4 interpolateRigid(const Matrix4& a, const Matrix4& b, float t) {
    // fromMatrix reads only the 3 x 3 block, so any scale in a or b distorts the rotation. slerp
    // returns the end rotations for t <= 0 and t >= 1, just as lerpClamped does for the
    // translation.
    Matrix4 result = toMatrix(slerp(fromMatrix(a), fromMatrix(b), t));
    Vec3 translation = lerpClamped({a.m[12], a.m[13], a.m[14]}, {b.m[12], b.m[13], b.m[14]}, t);
    result.m[12] = translation.x;
    result.m[13] = translation.y;
    result.m[14] = translation.z;
    result.m[15] = 1.0f;
    return result;
}

}  // namespace tarnwick
