// SceneApplyPhysics: moves the bodies of an Instancer under a force field, in
// fixed steps up to the current time, so any show time can be reached by
// playing or by seeking and gives the same motion.
#pragma once

#include "core/FloatOperator.h"
#include "scene/SceneOperator.h"

namespace tarnwick {

// Inputs: 1. the Instancer; 2. the force field. Changing the start time
// resets the instancer; changing the current time only steps or seeks.
class SceneApplyPhysics final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                              \
    PARAM(currentTime, Float, "Show time the bodies are shown at; usually a clock.|seconds")   \
    PARAM(startTime, Float, "Show time at which every body stands at its starting place.|seconds")
    TARNWICK_OPERATOR(121, SceneApplyPhysics, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Instancer whose bodies move."},
                    {OperatorFamily::Physics, 1, "Forces on the bodies."})

    void draw(ScenePass& pass) override;

private:
    void compute() override;
    int32_t startVersion_ = -1;
};

}  // namespace tarnwick
