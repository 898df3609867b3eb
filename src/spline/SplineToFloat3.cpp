/*
 * Exposes x, y and z of a spline point as three float nodes that recompute on every execute.
 */
#include "spline/SplineToFloat3.h"

namespace tarnwick {

SplineToFloat3::SplineToFloat3() {
    // Registers the three component nodes with the adapter base, in x, y, z order.
    setComponents(pointers_.data(), uint8_t(pointers_.size()));
}

void SplineToFloat3::compute() { executeComponents(); }

float SplineToFloat3::FloatAdapter::getValue() {
    auto* spline = owner.inputs.size() == 1 ? owner.inputAs<SplineOperator>(0) : nullptr;
    if (!spline) return 0.0f;
    Vec3 p = spline->evaluate(owner.position.getValue());
    return component == 0 ? p.x : component == 1 ? p.y : p.z;
}

}  // namespace tarnwick
