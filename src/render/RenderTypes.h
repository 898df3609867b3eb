// The render operator classes that the factory can create.
#pragma once

#include "core/OperatorType.h"
#include "render/BitmapToRender.h"
#include "render/Layer2D.h"
#include "render/RenderTarget.h"
#include "render/SceneToRender.h"

namespace tarnwick {

using RenderOperatorTypes = OperatorTypeList<BitmapToRender, Layer2D, RenderTarget, SceneToRender>;

}  // namespace tarnwick
