#include "render/SceneToRender.h"

#include "scene/SceneOperator.h"

namespace tarnwick {

void SceneToRender::execute() {
    markClean();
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
    pass.pass = 1;
    root->draw(pass);
}

}  // namespace tarnwick
