#include "scene/SceneCache.h"

#include "platform/gl/GlContext.h"

namespace tarnwick {

void SceneCache::compute() {
    if (inputs.size() != 1) return;
    refreshInputs();
    mask_ = passMask.getValue();
    // One context for both recordings, as in a walk: a texture-coordinate set
    // chosen while the lighting pass is recorded holds in the drawing pass.
    ScenePass pass;
    if (mask_ & 1) record(pass, 0);
    if (mask_ & 2) record(pass, 1);
}

void SceneCache::record(ScenePass& pass, int32_t passIndex) {
    const GlFunctions& gl = currentGl();
    GlDisplayList& list = lists_[passIndex];
    list = GlContext::current().createDisplayList();
    pass.pass = passIndex;
    gl.NewList(list.name(), GL_COMPILE);
    // Array switches act at once and are not recorded: a list holds only the
    // vertex attributes whose arrays are on while it is compiled. Recording
    // happens when the cache executes, outside the draw of any texturing node
    // above it, so the texture coordinates are switched on here; otherwise a
    // cache under SetTexture would replay its geometry with one texel.
    gl.PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    drawChild(inputs[0], pass);
    gl.PopClientAttrib();
    gl.EndList();
}

void SceneCache::draw(ScenePass& pass) {
    if (inputs.size() != 1) return;
    if (inputs[0]->isDirty()) inputs[0]->execute();
    int32_t index = pass.pass == 0 ? 0 : 1;
    if ((mask_ & (1 << index)) && lists_[index]) currentGl().CallList(lists_[index].name());
}

}  // namespace tarnwick
