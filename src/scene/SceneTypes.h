// The scene operator classes that the factory can create.
#pragma once

#include "core/OperatorType.h"
#include "scene/CompositionNodes.h"
#include "scene/ExternalScene.h"
#include "scene/SceneCache.h"
#include "scene/SceneDustParticles.h"
#include "scene/SceneWireDeform.h"
#include "scene/WaveDeformer.h"

namespace tarnwick {

using SceneOperatorTypes = OperatorTypeList<SceneAdd, SceneExtract, SceneMultiply, SceneTransform,
                                            SceneDustParticles, ExternalScene, SceneCache, SceneWireDeform,
                                            WaveDeformer>;

}  // namespace tarnwick
