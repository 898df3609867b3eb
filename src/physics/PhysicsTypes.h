// The emitter and force-field classes that the factory can create.
#pragma once

#include "core/OperatorType.h"
#include "physics/BoidSwarm.h"
#include "physics/Emitters.h"
#include "physics/ForceFields.h"
#include "physics/PhysicsCombiners.h"

namespace tarnwick {

using PhysicsOperatorTypes = OperatorTypeList<BoidSwarm, ConstantForce, DragField, EmitTransform, PhysicsAdd,
                                              PhysicsTransform, PhysicsTube, PointEmitter, Swirl>;

}  // namespace tarnwick
