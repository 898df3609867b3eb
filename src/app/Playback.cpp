#include "app/Playback.h"

#include "app/ClipSchedule.h"
#include "core/Project.h"
#include "platform/window/AppWindow.h"
#include "platform/gl/GlFunctions.h"
#include "platform/audio/Music.h"
#include "render/RenderOperator.h"

namespace tarnwick {

void prepareFrameState() {
    glClearColor(0, 0, 0, 0);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_MULTISAMPLE);
}

void drawShowFrame(float t) {
    Project& project = Project::instance();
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

void runPlaybackLoop(AppWindow& window, MusicClock& music) {
    prepareFrameState();
    music.start();
    while (music.isActive()) {
        window.pumpMessages();
        drawShowFrame(frameTime(music.bytesToSeconds(music.positionBytes())));
        window.present();
    }
}

}  // namespace tarnwick
