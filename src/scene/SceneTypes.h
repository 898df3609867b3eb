// The scene operator classes that the factory can create.
#pragma once

#include "core/OperatorType.h"
#include "scene/CompositionNodes.h"
#include "scene/Instancer.h"
#include "scene/SceneApplyPhysics.h"

namespace tarnwick {

using SceneOperatorTypes =
    OperatorTypeList<SceneAdd, SceneExtract, SceneMultiply, SceneTransform, Instancer, SceneApplyPhysics>;

}  // namespace tarnwick
