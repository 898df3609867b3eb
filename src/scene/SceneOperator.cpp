#include "scene/SceneOperator.h"

namespace tarnwick {

// Clean first: an invalidation that arrives while the inputs execute then
// leaves this node dirty instead of being wiped out afterwards.
void SceneOperator::refreshInputs() {
    markClean();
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
    if (inputs.size() != 1) {
        markClean();
        return false;
    }
    refreshInputs();
    return true;
}

}  // namespace tarnwick
