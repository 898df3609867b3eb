// Off-screen rendering on an EGL pbuffer through Mesa's surfaceless
// platform, or an EGL device where that fails: the same desktop OpenGL
// context as the window, with no display.
#include "platform/window/AppWindow.h"

#include "base/StderrCapture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// A Mesa driver chosen through the environment, or empty when none is.
std::string requestedMesaDriver() {
    for (const char* variable : {"MESA_LOADER_DRIVER_OVERRIDE", "GALLIUM_DRIVER"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

// The first EGL display that initialises: Mesa's surfaceless platform, which
// finds a render node or falls back to software, then each device EGL
// enumerates. One display per platform and device, shared by every
// off-screen context and never terminated: terminating it unloads the
// driver, and the driver's code generator leaks on every unload. When none
// initialises, the message names each one tried and why it failed.
Expected<EGLDisplay, Error> initialisedDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    auto offers = [&](std::string_view extension) {
        return clientExtensions && getPlatformDisplay && extensionListContains(clientExtensions, extension);
    };
    std::vector<std::string> tried;
    auto initialise = [&](std::string what, EGLenum platform, void* native) {
        EGLDisplay display = getPlatformDisplay(platform, native, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
        tried.push_back(eglFailure(std::move(what)));
        return EGL_NO_DISPLAY;
    };

    if (offers("EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = initialise("the surfaceless platform", EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
        if (display != EGL_NO_DISPLAY) return display;
    } else {
        tried.push_back("no surfaceless platform (EGL_MESA_platform_surfaceless)");
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (offers("EGL_EXT_device_enumeration") && offers("EGL_EXT_platform_device") && queryDevices) {
        std::array<EGLDeviceEXT, 16> devices{};
        EGLint count = 0;
        if (!queryDevices(EGLint(devices.size()), devices.data(), &count)) count = 0;
        if (count == 0) tried.push_back("no EGL device to enumerate");
        for (EGLint i = 0; i < count; ++i) {
            std::string what = "EGL device " + std::to_string(i + 1) + " of " + std::to_string(count);
            EGLDisplay display = initialise(std::move(what), EGL_PLATFORM_DEVICE_EXT, devices[size_t(i)]);
            if (display != EGL_NO_DISPLAY) return display;
        }
    } else {
        tried.push_back("no device platform (EGL_EXT_device_enumeration, EGL_EXT_platform_device)");
    }

    std::string message = "no EGL display for off-screen rendering; tried ";
    for (size_t i = 0; i < tried.size(); ++i) message += (i > 0 ? "; " : "") + tried[i];
    std::string driver = requestedMesaDriver();
    if (driver == "zink") {
        // Mesa's zink passes over a Vulkan device that runs on the processor
        // (lavapipe) unless software rendering is asked for.
        message += ". zink takes a software Vulkan device such as lavapipe only with LIBGL_ALWAYS_SOFTWARE=1";
    } else if (!driver.empty()) {
        message += ". The driver chosen in the environment is " + driver;
    }
    return unexpectedError(ErrorKind::NoDisplay, std::move(message));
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
    Expected<EGLDisplay, Error> initialised = initialisedDisplay();
    if (!initialised) return unexpected(std::move(initialised.error()));
    EGLDisplay display = *initialised;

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
