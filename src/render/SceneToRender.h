// SceneToRender: draws a scene tree into whatever frame buffer the current
// target bound, walking it once for the lights and once for the geometry.
#pragma once

#include "render/RenderOperator.h"

namespace tarnwick {

class SceneToRender final : public RenderOperator {
public:
    TARNWICK_OPERATOR(107, SceneToRender)
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene to draw."})

    // Draws nothing unless its single input is a scene node. Binds no frame
    // buffer and clears nothing: the scene's camera clears.
    // A walk over its copy budget is drawn only in part, and said once.
    void render() override;

private:
    // Refreshes the scene on every execute, clean or not.
    bool needsExecution() override { return true; }
    void compute() override;
    bool reportedOverBudget_ = false;
};

}  // namespace tarnwick
