#include "project/ShowFrame.h"

#include "core/Project.h"
#include "project/ClipSchedule.h"
#include "render/RenderContext.h"
#include "render/RenderOperator.h"

namespace tarnwick {

void prepareFrameState() {
    const GlFunctions& gl = currentGl();
    gl.ClearColor(0, 0, 0, 0);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.Enable(GL_MULTISAMPLE);
}

void drawShowFrame(Project& project, float t) {
    project.setTime(t);
    const GlFunctions& gl = currentGl();
    // A frame starts black, so what a frame shows depends on its time alone:
    // where no clip draws, neither the frame before nor a stale buffer shows.
    const GLuint screen = RenderContext::current().screenFramebuffer;
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, screen);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_NORMALIZE);
    gl.CullFace(GL_BACK);
    gl.Enable(GL_CULL_FACE);
    for (Clip* clip : activeClips(project.tracks, t)) {
        // Lights a clip's scene enables stay on to the end of its drawing
        // pass; the attribute stack keeps them from reaching the next clip.
        gl.PushAttrib(GL_LIGHTING_BIT);
        applyLocalTime(*clip, t);
        auto* renderable = dynamic_cast<RenderOperator*>(clip->op);
        if (renderable && renderable->isRenderable()) renderable->render();
        gl.PopAttrib();
    }
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, screen);
    RenderContext::current().pool.endFrame();
}

}  // namespace tarnwick
