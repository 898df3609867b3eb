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
#define TARNWICK_FIELDS(PARAM, RAW)                                                        \
    PARAM(alongAxis, Vector3Float, "Mesh axis that runs along the path (not normalised).") \
    PARAM(upVector, Vector3Float, "Mesh direction that stays up across the path.")         \
    PARAM(pathStart, Float, "Path parameter at mesh coordinate 0 along the axis.")         \
    PARAM(pathScale, Float, "Path parameter per unit along the axis.")                     \
    PARAM(tangentStep, Float, "Parameter step used to measure the path tangent.")          \
    PARAM(thickness, Float, "Scale of the cross-section.")                                 \
    PARAM(thicknessSlope, Float, "Change of thickness per unit along the axis.")           \
    PARAM(twist, Float, "Turn of the cross-section about the tangent.|degrees")            \
    PARAM(twistSlope, Float, "Change of twist per unit along the axis.|degrees per unit")
    TARNWICK_OPERATOR(64, MeshWireDeform, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Mesh, 1, "Mesh to bend."},
                    {OperatorFamily::Spline, 1, "Path spline."},
                    {OperatorFamily::Spline, 1, "Optional profile spline: x and y offset the cross-section."})
#undef TARNWICK_FIELDS

private:
    // The tangent is the normalised difference of the path over tangentStep.
    // Where that difference vanishes (a zero step, or a path standing still
    // over it) a step of EPSILON is tried; a path that does not move at all
    // gives a zero tangent, and the cross-section collapses onto the path
    // point instead of turning into NaN.
    void compute() override;
};

}  // namespace tarnwick
