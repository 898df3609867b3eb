// Off-screen rendering on an EGL pbuffer through Mesa's surfaceless
// platform: the same desktop OpenGL context as the window, with no display.
#include "platform/window/AppWindow.h"

#include "base/StderrCapture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstdio>
#include <string>

namespace tarnwick {

namespace {

std::string eglFailure(const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
    return what + " (EGL error " + code + ")";
}

class HeadlessWindow final : public AppWindow {
public:
    HeadlessWindow(int32_t width, int32_t height, int32_t sampling, std::unique_ptr<GlContext> glContext,
                   EGLDisplay display, EGLSurface surface, EGLContext context)
        : AppWindow(width, height, sampling, std::move(glContext)), display_(display), surface_(surface),
          context_(context) {}

    ~HeadlessWindow() override {
        if (eglGetCurrentContext() == context_) {
            // Mesa's software driver leaks the sample storage of a
            // multisampled surface that was drawn into but never resolved;
            // reading the frame resolves it.
            if (sampling() > 0) readFrame();
            releaseReadBack();
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroySurface(display_, surface_);
        eglDestroyContext(display_, context_);
    }

    // There is nobody to send events.
    WindowEvents pumpMessages() override { return WindowEvents::None; }

    // A pbuffer has no front buffer, so this only finishes the frame.
    void present() override { eglSwapBuffers(display_, surface_); }

private:
    EGLDisplay display_;
    EGLSurface surface_;
    EGLContext context_;
};

EGLint configAttribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

// The window's format: 8-bit RGBA, 24-bit depth, 8-bit stencil, with at least
// the given samples. Deeper colour formats sort first in EGL's order and are
// passed over, so frames match what a window shows.
EGLConfig chooseConfig(EGLDisplay display, int32_t samples) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
                                 EGL_SAMPLE_BUFFERS, samples > 0 ? 1 : 0, EGL_SAMPLES, samples, EGL_NONE};
    std::array<EGLConfig, 256> configs{};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, configs.data(), EGLint(configs.size()), &count)) return nullptr;
    for (EGLint i = 0; i < count; ++i) {
        EGLConfig config = configs[size_t(i)];
        bool eightBitRgba = configAttribute(display, config, EGL_RED_SIZE) == 8 &&
                            configAttribute(display, config, EGL_GREEN_SIZE) == 8 &&
                            configAttribute(display, config, EGL_BLUE_SIZE) == 8 &&
                            configAttribute(display, config, EGL_ALPHA_SIZE) == 8;
        bool samplingMatches = samples > 0 || configAttribute(display, config, EGL_SAMPLE_BUFFERS) == 0;
        if (eightBitRgba && samplingMatches) return config;
    }
    return nullptr;
}

}  // namespace

OpenedWindow openHeadless(const WindowRequest& request) {
    // The driver's own warnings (a device node it may not open, say) are not
    // the program's to print; failures come back as messages.
    StderrCapture quiet;
    if (request.width <= 0 || request.height <= 0) {
        return unexpectedError(ErrorKind::BadWindowSize, "the off-screen surface needs a positive size, not " +
                                                             std::to_string(request.width) + " x " +
                                                             std::to_string(request.height));
    }
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!clientExtensions || !extensionListContains(clientExtensions, "EGL_MESA_platform_surfaceless") ||
        !getPlatformDisplay) {
        return unexpectedError(ErrorKind::NoDisplay,
                               "off-screen rendering needs EGL's surfaceless platform (EGL_MESA_platform_surfaceless), "
                               "which this system's EGL does not offer; Mesa's EGL does");
    }
    // One display per process, shared by every off-screen context and never
    // terminated: terminating it unloads the driver, and the driver's code
    // generator leaks on every unload.
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        return unexpectedError(ErrorKind::NoDisplay, eglFailure("no EGL device for off-screen rendering"));
    }

    auto fail = [](std::string message) { return unexpectedError(ErrorKind::NoContext, std::move(message)); };
    if (!eglBindAPI(EGL_OPENGL_API)) return fail(eglFailure("EGL offers no desktop OpenGL"));

    EGLConfig config = nullptr;
    for (int32_t samples : samplingAttempts(request.sampling)) {
        config = chooseConfig(display, samples);
        if (config) break;
    }
    if (!config) {
        return fail("EGL offers no pbuffer format with 8-bit RGBA, 24-bit depth and 8-bit stencil for OpenGL");
    }
    // No version or profile asked for: a compatibility context of the highest
    // version the driver has, as the fixed-function drawing needs.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail(eglFailure("cannot create an OpenGL context"));
    const EGLint size[] = {EGL_WIDTH, request.width, EGL_HEIGHT, request.height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
        std::string message = eglFailure("cannot create a " + std::to_string(request.width) + " x " +
                                         std::to_string(request.height) + " off-screen surface");
        eglDestroyContext(display, context);
        return fail(std::move(message));
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        std::string message = eglFailure("cannot make the OpenGL context current");
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return fail(std::move(message));
    }
    Expected<std::unique_ptr<GlContext>, Error> loaded =
        detail::loadContext(eglGetProcAddress, request.width, request.height);
    if (!loaded) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return unexpected(std::move(loaded.error()));
    }
    GLint samples = 0;
    (*loaded)->gl.GetIntegerv(GL_SAMPLES, &samples);
    return OpenedWindow(std::make_unique<HeadlessWindow>(request.width, request.height, samples, std::move(*loaded),
                                                         display, surface, context));
}

}  // namespace tarnwick
