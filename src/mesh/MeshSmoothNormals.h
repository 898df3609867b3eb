// MeshSmoothNormals: replaces the flat normals of faces that meet at a shared
// corner by their average, where the faces bend by no more than an angle.
#pragma once

#include "core/FloatOperator.h"
#include "mesh/MeshOperator.h"

namespace tarnwick {

// For every face corner, the corners within EPSILON of it on each axis form
// a group. When the largest angle between the groups' face normals is at
// most maxAngle (whole degrees, converted with PI = 3.1415, so 90 stays just
// below a right angle and a box keeps its edges), every corner of the group
// gets the normalised mean of those face normals; otherwise the group keeps
// the input normals. Points and strips are copied unchanged.
class MeshSmoothNormals final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(maxAngle, Int, "Largest bend between faces that is still smoothed.|degrees|0 to 180")
    TARNWICK_OPERATOR(61, MeshSmoothNormals, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Mesh, 1, "Mesh whose normals are smoothed."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

}  // namespace tarnwick
