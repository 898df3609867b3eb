/*
 * Builds projection and look-at matrices, refusing any that would not be finite. Camera::draw
 * loads the projection in the drawing pass only and the view in both passes, keeping the last good
 * matrices, then draws its single input.
 */
#include "scene/Camera.h"

#include "base/MathUtil.h"
#include "platform/gl/GlContext.h"

#include <cmath>

namespace tarnwick {

namespace {

// One NaN or infinity anywhere rejects the whole matrix.
std::optional<Matrix4> finiteMatrixOrNothing(const Matrix4& matrix) {
    for (float element : matrix.m) {
        if (!std::isfinite(element)) return std::nullopt;
    }
    return matrix;
}

// Below this, a cross product of unit vectors is taken as zero: the up vector
// lies along the viewing direction and gives no sideways axis.
constexpr double UP_ALONG_VIEW_LIMIT = 1e-6;

}  // namespace

std::optional<Matrix4> frustumMatrix(double left, double right, double bottom, double top, double zNear,
                                     double zFar) {
    // The negated tests also refuse NaN planes. Left -1, right 1, bottom -1, top 1, near 1 and far
    // 3 give m[0] = m[5] = 1, m[10] = -2 and m[14] = -3.
    if (!(zNear > 0) || !(zFar > zNear) || left == right || bottom == top) return std::nullopt;
    double width = right - left;
    double height = top - bottom;
    double depth = zFar - zNear;
    Matrix4 m = {};
    m.m[0] = float(2 * zNear / width);
    m.m[5] = float(2 * zNear / height);
    m.m[8] = float((right + left) / width);
    m.m[9] = float((top + bottom) / height);
    m.m[10] = float(-(zFar + zNear) / depth);
    m.m[11] = -1;
    m.m[14] = float(-2 * zFar * zNear / depth);
    return finiteMatrixOrNothing(m);
}

std::optional<Matrix4> lookAtMatrix(Vec3 eye, Vec3 centre, Vec3 up) {
    Vec3 forward = normalize(centre - eye);
    Vec3 side = cross(forward, up);
    double upLength = length(up);
    // Forward is unit length, so |side| is |up| times the sine of their angle. That sine must pass
    // the limit, and a zero up never does.
    if (length(forward) == 0 || !(length(side) > UP_ALONG_VIEW_LIMIT * upLength)) return std::nullopt;
    side = normalize(side);
    Vec3 trueUp = cross(side, forward);
    Matrix4 m = {{side.x, trueUp.x, -forward.x, 0, side.y, trueUp.y, -forward.y, 0, side.z, trueUp.z, -forward.z, 0,
                  -dot(side, eye), -dot(trueUp, eye), dot(forward, eye), 1}};
    return finiteMatrixOrNothing(m);
}

void Camera::compute() { refreshSingleInput(); }

void Camera::draw(ScenePass& pass) {
    const GlFunctions& gl = currentGl();
    if (pass.pass == 1) {
        Color clear = clearColor.getValue();
        gl.ClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
        int32_t flags = clearFlags.getValue();
        // Called even with nothing to clear, as the show always has.
        gl.Clear(((flags & 1) ? GL_COLOR_BUFFER_BIT : 0) | ((flags & 2) ? GL_DEPTH_BUFFER_BIT : 0));

        // The half-height at the near plane is near × tan(fov) / 2: the show's
        // views were framed with this, not with tan(fov / 2).
        double zNear = nearPlane.getValue();
        double t = std::tan(double(fov.getValue() * PI / 180.0f));
        double halfHeight = 0.5 * zNear * t;
        double halfWidth = 0.5 * double(aspect.getValue()) * zNear * t;
        Vec2 offset = shift.getValue();
        Vec2 zoomed = zoom.getValue();
        // Near 1, fov 45 and aspect 2 give halfHeight 0.5 and halfWidth 1; shift (1, 0) centres x
        // at 1, and zoom (2, 2) makes hw 0.5 and hh 0.25.
        double cx = offset.x * halfWidth;
        double cy = offset.y * halfHeight;
        double hw = halfWidth / zoomed.x;
        double hh = halfHeight / zoomed.y;
        if (auto projection = frustumMatrix(cx - hw, cx + hw, cy - hh, cy + hh, zNear, farPlane.getValue())) {
            projection_ = *projection;
        }
        // Loaded even when this frame's planes were refused, so the last good projection is used.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(projection_.m);
    }

    gl.MatrixMode(GL_TEXTURE);
    gl.LoadIdentity();
    Vec3 from = eye.getValue() + eyeOffset.getValue();
    Vec3 to = target.getValue() + targetOffset.getValue();
    // World y turned by roll about the viewing direction. When the view runs along y, up lies
    // along it and the previous view is kept.
    Vec3 up = rotateAroundAxis({0, 1, 0}, normalize(to - from), roll.getValue());
    if (auto view = lookAtMatrix(from, to, up)) view_ = *view;
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(view_.m);

    if (inputs.size() == 1) drawChild(inputs[0], pass);
}

}  // namespace tarnwick
