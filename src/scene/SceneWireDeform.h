// SceneWireDeform: bends a whole subtree along a spline in a vertex shader
// that reads the sampled spline from a small float texture and lights the
// vertices itself.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "base/Matrix4.h"
#include "platform/gl/ShaderProgram.h"
#include "scene/SceneOperator.h"

#include <cstdint>

namespace tarnwick {

// Inputs: the subtree, the path spline, optionally a profile spline whose x
// and y scale the subtree across the path. A vertex's coordinate along the
// map axis picks the place on the path; the other two coordinates are laid
// out in the path's moving frame there.
class SceneWireDeform final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                             \
    PARAM(mapAxis, Vector3Float, "Object-space direction that runs along the path.")                           \
    PARAM(upAxis, Vector3Float, "Direction that fixes the path frame's roll.")                                 \
    PARAM(uStart, Float, "Path parameter at map-axis coordinate 0.")                                           \
    PARAM(uLength, Float, "Path parameter change per unit along the map axis.")                                \
    PARAM(resolution, Int, "Number of path samples in the spline texture.|samples|2 or more")                  \
    PARAM(splineValueRange, Vector2Float, "First and last path parameter sampled.||two different values")      \
    PARAM(tangentStep, Float, "Parameter step between a sample and the point that gives its tangent.")        \
    PARAM(scale, Float, "Scale across the path at map-axis coordinate 0.")                                     \
    PARAM(deltaScale, Float, "Change of the scale across the path per unit along the map axis.")              \
    PARAM(rotation, Float, "Twist about the path at map-axis coordinate 0.|degrees")                           \
    PARAM(deltaRotation, Float, "Change of the twist per unit along the map axis.|degrees")
    TARNWICK_OPERATOR(127, SceneWireDeform, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene to bend."},
                    {OperatorFamily::Spline, 1, "Path the scene follows."},
                    {OperatorFamily::Spline, 1, "Optional profile: its x and y scale the scene across the path."})

    SceneWireDeform();

    void draw(ScenePass& pass) override;
    // Copies the parameters and samples the splines into the texture when
    // the splines or the sampling parameters changed.
    void updateShader();

    // How often the spline texture was filled.
    int32_t textureUploads() const { return uploads_; }

private:
    void compute() override;
    void sampleSplines();

    ShaderProgram program_;
    GlTexture texture_;
    int32_t uploads_ = 0;
    Matrix4 mapAxisTWorld_ = Matrix4::identity();
    float rotationRadians_ = 0;
    float deltaRotationRadians_ = 0;
    // Versions of the path, the profile (-1 without one) and the resolution,
    // range and tangent step parameters at the last sampling.
    int32_t stamps_[5] = {-1, -1, -1, -1, -1};
};

}  // namespace tarnwick
