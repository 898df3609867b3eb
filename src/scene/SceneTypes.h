// The scene operator classes that the factory can create.
#pragma once

#include "core/OperatorType.h"
#include "scene/CompositionNodes.h"

namespace tarnwick {

using SceneOperatorTypes = OperatorTypeList<SceneAdd, SceneExtract, SceneMultiply, SceneTransform>;

}  // namespace tarnwick
