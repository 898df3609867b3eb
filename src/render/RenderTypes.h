// The render operator classes that the factory can create.
#pragma once

#include "core/OperatorType.h"
#include "render/BitmapToRender.h"
#include "render/DepthOfField.h"
#include "render/GlowBlur.h"
#include "render/Layer2D.h"
#include "render/RenderTarget.h"
#include "render/SceneToRender.h"
#include "render/SinglePassEffects.h"

namespace tarnwick {

using RenderOperatorTypes = OperatorTypeList<BitmapToRender, ChannelMixer, fxContrast, DepthOfField, fxPS2Blur, Layer2D,
                                             RenderTarget, fxResize, SceneToRender>;

}  // namespace tarnwick
