// The bitmap operator classes that the factory can create.
#pragma once

#include "bitmap/Blur.h"
#include "bitmap/ExternalBitmap.h"
#include "bitmap/Generators.h"
#include "bitmap/GeometricFilters.h"
#include "bitmap/Merge.h"
#include "bitmap/PerlinNoise.h"
#include "bitmap/Sizing.h"
#include "bitmap/Text.h"
#include "bitmap/ToneFilters.h"
#include "core/OperatorType.h"

namespace tarnwick {

using BitmapOperatorTypes =
    OperatorTypeList<AdjustLevel2D, Blur, Canvas, CanvasSize, DetectEdges, Displace, ExternalBitmap, Gradient,
                     ImageSize, Merge, PerlinNoise, PolarCoords, Radial, Rect, Text, Transform2D>;

}  // namespace tarnwick
