// The scene operator classes that the factory can create.
#pragma once

#include "core/OperatorType.h"
#include "scene/CompositionNodes.h"
#include "scene/Camera.h"
#include "scene/ExternalScene.h"
#include "scene/Instancer.h"
#include "scene/MeshToScene.h"
#include "scene/SceneApplyPhysics.h"
#include "scene/SceneCache.h"
#include "scene/SceneDustParticles.h"
#include "scene/SceneWireDeform.h"
#include "scene/StateNodes.h"
#include "scene/TextureNodes.h"
#include "scene/WaveDeformer.h"

namespace tarnwick {

using SceneOperatorTypes =
    OperatorTypeList<SceneAdd, SceneExtract, SceneMultiply, SceneTransform, MeshToScene, Camera, PointLight, Material,
                     Fog, DrawStyle, ZBuffer, SetTexture, TextureMap, SceneTransformUV, Instancer, SceneApplyPhysics,
                     SceneDustParticles, ExternalScene, SceneCache, SceneWireDeform, WaveDeformer>;

}  // namespace tarnwick
