/*
 * Draws one loading frame for a ProjectReader: pumps window messages, draws with fixed-function GL
 * into the default framebuffer at the project's resolution, then presents. A loader root that is a
 * render operator is executed and rendered with its time receivers set to the progress; otherwise
 * a grey quad shows the progress. The GL attributes and the bound program are saved first and
 * restored last, so the frame leaves the state it found.
 */
#include "project/GlLoadingScreen.h"

#include "core/Project.h"
#include "platform/window/AppWindow.h"
#include "platform/gl/GlFunctions.h"
#include "project/ProjectReader.h"
#include "render/RenderOperator.h"

namespace tarnwick {

namespace {

void setUpView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void drawBar(float progress) {
    setUpView();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    float brightness = loadingBarBrightness(progress);
    glColor3f(brightness, brightness, brightness);
    float right = loadingBarRight(progress);
    glBegin(GL_QUADS);
    glVertex2f(-0.8f, 0.05f);
    glVertex2f(right, 0.05f);
    glVertex2f(right, -0.05f);
    glVertex2f(-0.8f, -0.05f);
    glEnd();
}

void drawLoaderGraph(const ProjectReader& reader, RenderOperator& root, float progress) {
    // The loader's animations run on the progress instead of the time.
    for (FloatOperator* receiver : reader.loaderTimeReceivers()) receiver->setValue(progress);
    root.execute();
    setUpView();
    root.render();
}

}  // namespace

// White up to 80 % progress, then fading linearly to black: 0.9 gives 5 - 4.5 = 0.5, and 1.0 gives
// 0.
float loadingBarBrightness(float progress) {
    double p = progress;
    return p < double(0.8f) ? 1.0f : float(5.0 - p / double(0.2f));
}

// Maps 0..1 onto -0.8..0.8, so the bar starts with zero width at its fixed left edge -0.8.
float loadingBarRight(float progress) { return progress * 1.6f - 0.8f; }

void GlLoadingScreen::drawLoadingFrame(const ProjectReader& reader) {
    window_.pumpMessages();
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    Resolution resolution = Project::instance().getResolution();
    glViewport(0, 0, resolution.width, resolution.height);
    glPushAttrib(ALL_ATTRIB_BITS);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Program 0 lets the bar and the loader graph draw with the fixed pipeline; the saved program
    // is bound again before the attributes are popped.
    gl.glUseProgram(0);

    float progress = reader.progress();
    // A loader graph whose root cannot draw would leave the screen black for
    // the whole load; the bar shows progress instead.
    if (auto* loader = dynamic_cast<RenderOperator*>(reader.loaderRoot())) {
        drawLoaderGraph(reader, *loader, progress);
    } else {
        drawBar(progress);
    }

    gl.glUseProgram(GLuint(program));
    glPopAttrib();
    window_.present();
}

}  // namespace tarnwick
