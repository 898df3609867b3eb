/*
 * Refreshes a scene node's inputs when they are dirty or evaluation is forced, and draws a child
 * after executing it, drawing only children that are scene nodes.
 */
#include "scene/SceneOperator.h"

namespace tarnwick {

void SceneOperator::refreshInputs() {
    for (Operator* input : inputs) {
        if (input->isDirty() || forceEvaluation) input->execute();
    }
}

void SceneOperator::drawChild(Operator* child, ScenePass& pass) {
    if (!child) return;
    if (child->isDirty()) child->execute();
    if (auto* scene = dynamic_cast<SceneOperator*>(child)) scene->draw(pass);
}

bool SceneOperator::refreshSingleInput() {
    if (inputs.size() != 1) return false;
    refreshInputs();
    return true;
}

}  // namespace tarnwick
