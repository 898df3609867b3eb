// MeshWireDeform: bends a mesh along a path spline, its cross-section carried
// by the path's moving frame, tapered, twisted and offset by a profile spline.
#pragma once

#include "core/VectorParameters.h"
#include "mesh/MeshOperator.h"

namespace tarnwick {

// Inputs: 0 the mesh, 1 the path spline, 2 an optional profile spline; any
// other wiring gives an empty mesh.
//
// alongAxis (not normalised) and upVector give the mesh a basis: the
// coordinate along alongAxis picks the path parameter
// u = pathStart + pathScale * along, and the two across it place the vertex
// in the path's cross-section at u, scaled by
// thickness + thicknessSlope * along (plus the profile's x and y offsets) and
// turned about the tangent by twist + twistSlope * along degrees. Normals go
// through the same frame without renormalisation, so thickness scales them.
// Points are copied, never deformed.
class MeshWireDeform final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)    \
    PARAM(alongAxis, Vector3Float, "") \
    PARAM(upVector, Vector3Float, "")  \
    PARAM(pathStart, Float, "")        \
    PARAM(pathScale, Float, "")        \
    PARAM(tangentStep, Float, "")      \
    PARAM(thickness, Float, "")        \
    PARAM(thicknessSlope, Float, "")   \
    PARAM(twist, Float, "")            \
    PARAM(twistSlope, Float, "")
    TARNWICK_OPERATOR(64, MeshWireDeform, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    // The tangent is the normalised difference of the path over tangentStep.
    // Where that difference vanishes (a zero step, or a path standing still
    // over it) a step of EPSILON is tried; a path that does not move at all
    // gives a zero tangent, and the cross-section collapses onto the path
    // point instead of turning into NaN.
    void execute() override;
};

}  // namespace tarnwick
