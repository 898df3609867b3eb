#include "app/Playback.h"

#include "app/ClipSchedule.h"
#include "core/Project.h"
#include "platform/AppWindow.h"
#include "platform/GlFunctions.h"
#include "platform/Music.h"
#include "render/RenderOperator.h"

namespace tarnwick {

void prepareFrameState() {
    glClearColor(0, 0, 0, 0);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_MULTISAMPLE);
}

void drawShowFrame(Project& project, float t) {
    project.setTime(t);
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    for (Clip* clip : activeClips(project.tracks, t)) {
        // Lights a clip's scene enables stay on to the end of its drawing
        // pass; the attribute stack keeps them from reaching the next clip.
        glPushAttrib(GL_LIGHTING_BIT);
        applyLocalTime(*clip, t);
        auto* renderable = dynamic_cast<RenderOperator*>(clip->op);
        if (renderable && renderable->isRenderable()) renderable->render();
        glPopAttrib();
    }
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void runPlaybackLoop(AppWindow& window, MusicClock& music, Project& project) {
    prepareFrameState();
    music.start();
    while (music.isActive()) {
        window.pumpMessages();
        drawShowFrame(project, frameTime(music.bytesToSeconds(music.positionBytes())));
        window.present();
    }
}

}  // namespace tarnwick
