// AppWindow: the surface the show draws into through frame buffer 0, with its
// OpenGL context: an on-screen window, or an off-screen one for rendering
// frames to files and for tests. No windowing or EGL type shows here.
#pragma once

#include "base/Expected.h"
#include "platform/gl/GlContext.h"
#include "platform/window/FrameReadBack.h"
#include "platform/window/KeyPress.h"
#include "base/Error.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tarnwick {

// The title of the show's window and of the setup dialog.
inline constexpr const char* WINDOW_TITLE = "Velmora::7::Tarnwick";

struct WindowRequest {
    int32_t width = 1024;
    int32_t height = 768;
    // A display-mode change to width x height with the cursor hidden;
    // otherwise a window whose client area is width x height.
    bool fullScreen = false;
    // The most samples per pixel to ask for. When the driver offers no such
    // format, fewer are asked for, down the steps 4, 2 and none.
    int32_t sampling = 4;
};

// What the window's pending events asked for.
enum class WindowEvents {
    None,
    // Escape was pressed or the window was closed: the show should end.
    QuitRequested,
};

class AppWindow {
public:
    virtual ~AppWindow() = default;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // The size of frame buffer 0 in pixels.
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Samples per pixel of frame buffer 0 as the driver gave them; 0 when
    // single-sampled.
    int32_t sampling() const { return sampling_; }

    // Handles the pending window events. Escape or closing the window is
    // reported, for the caller to end the show (also while loading).
    [[nodiscard]] virtual WindowEvents pumpMessages() = 0;
    // The keys of KeyPress pressed since the last call, in order, as the
    // pumped events reported them (Escape is a quit request instead).
    std::vector<KeyPress> takeKeyPresses() { return std::exchange(keyPresses_, {}); }
    // Shows what was drawn into frame buffer 0.
    virtual void present() = 0;
    // Between a window and the full screen at the same size. An off-screen
    // surface has no screen to fill and stays as it is.
    virtual void toggleFullScreen() {}

    // What frame buffer 0 holds now, as width x height RGBA pixels of 4
    // bytes, top row first. Call it before present: a window's frame buffer
    // is undefined after the swap. Whatever frame buffer is bound for drawing
    // stays bound.
    std::vector<uint8_t> readFrame() const;
    // The same, queued: requestFrame copies frame buffer 0 as it is now on
    // the driver's side, without waiting for it, and takeFrame hands the
    // oldest frame
    // requested and not yet taken, waiting for the driver where needed;
    // with opaque, every alpha is 255. Frames requested are taken in order.
    // A frame that has the right size already is reused as it is: frames
    // are large, and clearing fresh memory for each costs more than copying.
    void requestFrame() { readBack_->request(); }
    size_t framesRequested() const { return readBack_->pending(); }
    void takeFrame(bool opaque, std::vector<uint8_t>& frame) { readBack_->take(opaque, frame); }

    // The context's entry points and limits; current on the thread that
    // opened the window while the window lives.
    GlContext& context() { return *context_; }
    const GlContext& context() const { return *context_; }

protected:
    AppWindow(int32_t width, int32_t height, int32_t sampling, std::unique_ptr<GlContext> context)
        : context_(std::move(context)), width_(width), height_(height), sampling_(sampling),
          readBack_(std::make_unique<FrameReadBack>(context_->gl, width, height, sampling)) {}

    void notePress(KeyPress press) { keyPresses_.push_back(press); }
    // For the implementations' destructors, while the context is still
    // current: deletes what reading frames back made on it.
    void releaseReadBack() { readBack_->release(); }

private:
    std::vector<KeyPress> keyPresses_;
    std::unique_ptr<GlContext> context_;
    int32_t width_;
    int32_t height_;
    int32_t sampling_;
    std::unique_ptr<FrameReadBack> readBack_;
};

// The window, or why none opened.
using OpenedWindow = Expected<std::unique_ptr<AppWindow>, Error>;

// A window titled "Velmora::7::Tarnwick" on the desktop, with a
// compatibility-profile OpenGL context made current and its GlContext
// loaded and current.
OpenedWindow openWindow(const WindowRequest& request);

// The same context on an off-screen surface of the requested size, which is
// frame buffer 0; fullScreen is ignored and no display server is needed.
OpenedWindow openHeadless(const WindowRequest& request);

// The sample counts to try for a request, best first: the request itself,
// then the steps 4 and 2 below it, and single sampling last.
std::vector<int32_t> samplingAttempts(int32_t requested);

namespace detail {
// For the implementations, with their context current: its GlContext, or
// why it cannot serve the show (no GLU library, a driver that lacks what
// GlRequirements lists, or a frame of this size larger than the driver
// draws: it clamps larger viewports).
Expected<std::unique_ptr<GlContext>, Error> loadContext(GlProcLookup lookup, int32_t width, int32_t height);
// For the SDL windows, before each is made: the pixel format every window
// of the program asks for (8-bit RGBA, 24-bit depth, stencil, double
// buffered, compatibility profile) with samples per pixel (0: none).
void requestSdlFormat(int32_t samples);
}  // namespace detail

}  // namespace tarnwick
