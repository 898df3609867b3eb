// The spline operator classes that the factory can create, with the adapter
// that turns a spline into float components.
#pragma once

#include "core/OperatorType.h"
#include "spline/SplineCache.h"
#include "spline/SplineCombiners.h"
#include "spline/SplineGenerators.h"
#include "spline/SplineNoise.h"
#include "spline/SplineSmooth.h"
#include "spline/SplineToFloat3.h"

namespace tarnwick {

using SplineOperatorTypes = OperatorTypeList<SplineAdd, SplineBlend, SplineCache, SplineMultiply, SplineNoise,
                                             SplineSmooth, SplineSpiral, SplineTransform, SplineRamp, SplineToFloat3>;

}  // namespace tarnwick
