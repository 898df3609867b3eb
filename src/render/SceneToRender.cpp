/*
 * Runs a scene tree through two walks that share one ScenePass, then reports once per operator if
 * either walk ran past its copy budget.
 */
#include "render/SceneToRender.h"

#include "scene/SceneOperator.h"

#include <cstdio>

namespace tarnwick {

void SceneToRender::compute() {
    if (inputs.size() == 1 && (inputs[0]->isDirty() || forceEvaluation)) inputs[0]->execute();
}

void SceneToRender::render() {
    if (isDirty()) execute();
    if (inputs.size() != 1) return;
    auto* root = inputAs<SceneOperator>(0);
    if (!root) return;
    // Texture-coordinate choices made in the lighting walk carry over into
    // the drawing walk.
    ScenePass pass;
    root->draw(pass);
    // The drawing walk gets a fresh copy budget, but overBudget is not cleared, so an overrun in
    // either walk is reported.
    pass.pass = 1;
    pass.copiesLeft = ScenePass::MAX_COPIES_PER_WALK;
    root->draw(pass);
    if (pass.overBudget && !reportedOverBudget_) {
        reportedOverBudget_ = true;
        std::fprintf(stderr, "tarnwick: a scene asks for more than %lld copies in one frame; the rest are not drawn\n",
                     static_cast<long long>(ScenePass::MAX_COPIES_PER_WALK));
    }
}

}  // namespace tarnwick
