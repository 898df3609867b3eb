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
    TARNWICK_OPERATOR(64, MeshWireDeform, {"alongAxis", FieldType::Vector3Float},
                      {"upVector", FieldType::Vector3Float}, {"pathStart", FieldType::Float},
                      {"pathScale", FieldType::Float}, {"tangentStep", FieldType::Float},
                      {"thickness", FieldType::Float}, {"thicknessSlope", FieldType::Float},
                      {"twist", FieldType::Float}, {"twistSlope", FieldType::Float})

    MeshWireDeform() {
        setParameters({&alongAxis, &upVector, &pathStart, &pathScale, &tangentStep, &thickness, &thicknessSlope,
                       &twist, &twistSlope});
    }
    // The tangent is the normalised difference of the path over tangentStep.
    // Where that difference vanishes (a zero step, or a path standing still
    // over it) a step of EPSILON is tried; a path that does not move at all
    // gives a zero tangent, and the cross-section collapses onto the path
    // point instead of turning into NaN.
    void execute() override;

    Vector3FloatOperator alongAxis;
    Vector3FloatOperator upVector;
    FloatOperator pathStart;
    FloatOperator pathScale;
    FloatOperator tangentStep;
    FloatOperator thickness;
    FloatOperator thicknessSlope;
    FloatOperator twist;
    FloatOperator twistSlope;
};

}  // namespace tarnwick
