// Camera: the usual root of a scene. It clears the target, sets a perspective
// projection and the viewing transform, then draws the scene below it.
#pragma once

#include "base/Matrix4.h"
#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "scene/SceneOperator.h"

#include <optional>

namespace tarnwick {

// In the drawing pass: clears and loads the projection. In both passes: loads
// the identity into the texture matrix and the view into the modelview, so
// lights placed in the lighting pass and geometry share one view. Leaves the
// modelview stack selected and the projection in place for the rest of the
// walk. The aspect comes from the aspect parameter alone, never from the size
// of the target.
class Camera final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                              \
    PARAM(unusedFlags, Int, "Stored with the camera but not used by it.")                                       \
    PARAM(eye, Vector3Float, "Position of the viewer.|scene units")                                              \
    PARAM(target, Vector3Float, "Point the viewer looks at.|scene units")                                        \
    PARAM(roll, Float, "Turn of the up direction about the viewing direction.|radians")                          \
    PARAM(unusedVector, Vector3Float, "Stored with the camera but not used by it.")                              \
    PARAM(fov, Float,                                                                                            \
          "Field-of-view angle: the view's height at distance 1 is tan(fov) / 2 either side of the centre, "    \
          "not tan(fov / 2).|degrees|above 0 and below 90")                                                      \
    PARAM(zoom, Vector2Float, "Divides the view's half-width and half-height; (1, 1) leaves them.")              \
    PARAM(shift, Vector2Float, "Moves the view off-centre, x in half-widths, y in half-heights.")                \
    PARAM(aspect, Float, "Width of the view over its height.")                                                   \
    PARAM(clearFlags, Int, "What the drawing pass clears first: bit 0 the colour, bit 1 the depth.||0 to 3")     \
    PARAM(clearColor, Color, "Colour the target is cleared to.")                                                 \
    PARAM(nearPlane, Float, "Distance of the near clipping plane.|scene units|above 0")                          \
    PARAM(farPlane, Float, "Distance of the far clipping plane.|scene units|above nearPlane")                    \
    PARAM(eyeOffset, Vector3Float, "Added to eye, for a second animation on top of the first.|scene units")      \
    PARAM(targetOffset, Vector3Float, "Added to target, for a second animation on top of the first.|scene units")
    TARNWICK_OPERATOR(110, Camera, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene to view."})

    void draw(ScenePass& pass) override;

private:
    void compute() override;
    // The last matrices that held only finite numbers: a degenerate frame
    // (eye on the target, up along the view, near <= 0, far <= near, an
    // infinite tangent or zoom 0) draws with these, identity before the first
    // good one, instead of handing GL NaN or infinity.
    Matrix4 projection_ = Matrix4::identity();
    Matrix4 view_ = Matrix4::identity();
};

// The matrix glFrustum multiplies by, or nothing where glFrustum would refuse
// the planes or the result would not be finite.
std::optional<Matrix4> frustumMatrix(double left, double right, double bottom, double top, double zNear, double zFar);
// The matrix of a viewer at eye looking at centre with up towards up (the
// usual look-at construction), or nothing where the direction is undefined
// or up lies along it.
std::optional<Matrix4> lookAtMatrix(Vec3 eye, Vec3 centre, Vec3 up);

}  // namespace tarnwick
