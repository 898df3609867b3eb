// SplineToFloat3: samples a spline at an animated position and offers the
// point's coordinates as three float nodes that a vector parameter links to.
#pragma once

#include "core/FloatAdapters.h"
#include "core/FloatOperator.h"
#include "spline/SplineOperator.h"

#include <array>

namespace tarnwick {

// Reads exactly one spline input. A change of the spline or the position
// reaches the linked parameter through the component nodes.
class SplineToFloat3 final : public AdapterOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(position, Float, "Spline parameter sampled; the x, y, z of the point there are the components.")
    TARNWICK_OPERATOR(10, SplineToFloat3, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Spline, 1, "Spline sampled."})
#undef TARNWICK_FIELDS

    // Component 0, 1 or 2 answers x, y or z of the owner's spline at the
    // owner's position, or 0 unless the owner has exactly one spline input.
    class FloatAdapter final : public FloatOperator {
    public:
        FloatAdapter(SplineToFloat3& owner, int32_t component) : owner(owner), component(component) {}
        float getValue() override;

        SplineToFloat3& owner;
        int32_t component;
    };

    SplineToFloat3();

private:
    // Executes the component nodes on every execute, and ends clean.
    bool needsExecution() override { return true; }
    void compute() override;

    std::array<FloatAdapter, 3> nodes_{FloatAdapter(*this, 0), FloatAdapter(*this, 1), FloatAdapter(*this, 2)};
    std::array<FloatOperator*, 3> pointers_{&nodes_[0], &nodes_[1], &nodes_[2]};
};

}  // namespace tarnwick
