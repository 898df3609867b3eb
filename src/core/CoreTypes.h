// The operator classes of the graph core that the factory can create.
#pragma once

#include "core/FloatAdapters.h"
#include "core/FloatNodes.h"
#include "core/FloatOperator.h"
#include "core/OperatorType.h"

namespace tarnwick {

using CoreOperatorTypes = OperatorTypeList<FloatOperator, Float2Adapter, Float3Adapter, Float4Adapter, LocalTime,
                                           SwitchFloat, Multiply, Noise, Sinus>;

}  // namespace tarnwick
