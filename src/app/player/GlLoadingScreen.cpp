/*
 * Draws loading frames into the default frame buffer, either the show's loader graph run with the
 * reader's progress in place of time or a plain bar that grows and then fades. drawLoadingFrame
 * pushes the GL attributes and saves the bound program around either drawing, then restores both
 * before presenting. This leaves the reader's GL state as it was.
 */
#include "app/player/GlLoadingScreen.h"

#include "platform/window/AppWindow.h"
#include "project/ProjectReader.h"
#include "render/RenderContext.h"

namespace tarnwick {

namespace {

// A -1..1 orthographic view shared by both drawings; clearing depth as well lets each frame start
// afresh.
void setUpView(const GlFunctions& gl) {
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-1, 1, -1, 1, -10, 10);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void drawBar(const GlFunctions& gl, float progress) {
    setUpView(gl);
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_COLOR_MATERIAL);
    float brightness = loadingBarBrightness(progress);
    gl.Color3f(brightness, brightness, brightness);
    float right = loadingBarRight(progress);
    gl.Begin(GL_QUADS);
    gl.Vertex2f(-0.8f, 0.05f);
    gl.Vertex2f(right, 0.05f);
    gl.Vertex2f(right, -0.05f);
    gl.Vertex2f(-0.8f, -0.05f);
    gl.End();
}

void drawLoaderGraph(const GlFunctions& gl, const ProjectReader& reader, RenderOperator& root, float progress) {
    // The loader's animations run on the progress instead of the time.
    for (FloatOperator* receiver : reader.loaderTimeReceivers()) receiver->setValue(progress);
    root.execute();
    setUpView(gl);
    root.render();
}

}  // namespace

float loadingBarBrightness(float progress) {
    double p = progress;
    // At progress 0.9 this gives about 5 - 0.9/0.2 = 0.5, and at 1.0 about 0, so the bar fades
    // over the last fifth.
    return p < double(0.8f) ? 1.0f : float(5.0 - p / double(0.2f));
}

// Progress 0 gives -0.8, an empty bar, and 1 gives 0.8, a bar centred in the view.
float loadingBarRight(float progress) { return progress * 1.6f - 0.8f; }

void GlLoadingScreen::drawLoadingFrame(const ProjectReader& reader) {
    // Once a quit is asked, events and frames are both skipped, so nothing slows the rest of the
    // load.
    if (quitRequested_) return;
    if (window_.pumpMessages() == WindowEvents::QuitRequested) {
        quitRequested_ = true;
        return;
    }
    const float progress = reader.progress();
    const LoadingFramePacing::Clock::time_point now = pacing_.now();
    // A frame at progress 1 always passes, so the load ends on its finished frame.
    if (progress < 1.0f && lastDrawn_ && now - *lastDrawn_ < pacing_.interval) return;
    lastDrawn_ = now;
    const RenderContext& context = RenderContext::current();
    const GlFunctions& gl = context.gl();
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gl.Viewport(0, 0, context.screenSize.width, context.screenSize.height);
    gl.PushAttrib(ALL_ATTRIB_BITS);
    gl.ClearColor(0, 0, 0, 0);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    // Fixed-function drawing needs program 0; the program bound before is rebound after drawing.
    GLint program = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.UseProgram(0);

    // A loader graph whose root cannot draw would leave the screen black for
    // the whole load; the bar shows progress instead.
    if (auto* loader = dynamic_cast<RenderOperator*>(reader.loaderRoot())) {
        drawLoaderGraph(gl, reader, *loader, progress);
    } else {
        drawBar(gl, progress);
    }

    gl.UseProgram(GLuint(program));
    gl.PopAttrib();
    window_.present();
}

}  // namespace tarnwick
