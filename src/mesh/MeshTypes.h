// The mesh operator classes that the factory can create from a stream.
#pragma once

#include "core/OperatorType.h"
#include "mesh/MeshGenerators.h"
#include "mesh/MeshModifiers.h"
#include "mesh/MeshSmoothNormals.h"
#include "mesh/MeshWireDeform.h"

namespace tarnwick {

// SimpleMesh is absent: only the external-scene loader creates it.
using MeshOperatorTypes = OperatorTypeList<Cube, Cylinder, Line, MeshAdd, MeshMultiply, MeshSmoothNormals,
                                           MeshTransform, MeshWave, MeshWireDeform, Sphere, Plane, Point>;

}  // namespace tarnwick
