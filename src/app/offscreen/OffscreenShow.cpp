#include "app/offscreen/OffscreenShow.h"

#include "app/player/LoadedShow.h"
#include "platform/window/AppWindow.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"
#include "render/PostAntiAliasing.h"
#include "render/RenderContext.h"

namespace tarnwick {

namespace {

// Frames being read back at most. A frame is copied on the driver's side
// and read into memory two frames later: by then a software driver has
// finished it, while reading it any sooner would wait for every frame it
// still draws.
constexpr size_t FRAMES_IN_FLIGHT = 3;

// Whether a cleared surface reads back as cleared. A driver may give a
// multisampled surface larger than it can draw and then draw nothing on it
// (llvmpipe past 2 GiB of samples: 16384 x 16384 at 2 samples, 12000 x
// 12000 at 4), which would make every frame black without a word.
bool drawsOnSurface(AppWindow& window) {
    const GlFunctions& gl = window.context().gl;
    gl.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Finish();
    uint8_t pixel[4] = {};
    gl.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    return pixel[0] == 255;
}

}  // namespace

Expected<std::unique_ptr<OffscreenShow>, Error> OffscreenShow::open(std::span<const uint8_t> stream,
                                                                    Settings settings) {
    OpenedWindow opened = openHeadless({settings.width, settings.height, false, windowSampling(settings)});
    std::string warning;
    if (opened && settings.sampling > 0 && !drawsOnSurface(**opened)) {
        // As a render target does that the driver cannot multisample.
        warning = "the driver does not draw " + std::to_string(settings.width) + " x " +
                  std::to_string(settings.height) + " at " + std::to_string(settings.sampling) +
                  " samples; the frames are drawn single-sampled";
        // The big surface goes before a second one is made.
        opened->reset();
        settings.sampling = 0;
        opened = openHeadless({settings.width, settings.height, false, windowSampling(settings)});
    }
    if (!opened) {
        opened.error().message = "cannot draw off-screen: " + opened.error().message;
        return unexpected(std::move(opened.error()));
    }
    std::unique_ptr<OffscreenShow> show(new OffscreenShow);
    show->warning_ = std::move(warning);
    show->window_ = std::move(*opened);
    show->renderContext_ =
        std::make_unique<RenderContext>(show->window_->context(), TextureSize{settings.width, settings.height});
    auto loaded = loadShow(stream, settings, *show->window_);
    if (!loaded) return unexpected(std::move(loaded.error()));
    show->project_ = std::move(*loaded);
    if (settings.postAntiAliasing) show->antiAliasing_ = std::make_unique<PostAntiAliasing>();
    prepareFrameState();
    return show;
}

// The pass and the project go before the render context the project's
// targets drew with, and all of them before the window, whose context holds
// their GL objects.
OffscreenShow::~OffscreenShow() {
    antiAliasing_.reset();
    project_.reset();
    renderContext_.reset();
}

int32_t OffscreenShow::width() const { return window_->width(); }
int32_t OffscreenShow::height() const { return window_->height(); }
double OffscreenShow::lengthSeconds() const { return timelineEnd(project_->tracks); }

std::vector<uint8_t> OffscreenShow::frameAt(double seconds) {
    std::vector<uint8_t> frame;
    drawFrames({&seconds, 1}, [&](std::vector<uint8_t>& drawn) {
        frame = std::move(drawn);
        return true;
    });
    return frame;
}

bool OffscreenShow::drawFrames(std::span<const double> times, const FrameSink& deliver) {
    AppWindow& window = *window_;
    // A screen shows no alpha; the files show what the screen would.
    constexpr bool OPAQUE = true;
    bool wanted = true;
    std::vector<uint8_t> frame;
    for (double seconds : times) {
        const TextureSize size{window.width(), window.height()};
        if (antiAliasing_) antiAliasing_->beginFrame(size);
        drawShowFrame(*project_, frameTime(seconds));
        if (antiAliasing_) antiAliasing_->apply(size);
        window.requestFrame();
        window.present();
        if (window.framesRequested() >= FRAMES_IN_FLIGHT) {
            window.takeFrame(OPAQUE, frame);
            wanted = deliver(frame);
        }
        if (!wanted) break;
    }
    // What was read and is no longer wanted is still taken, so the next call
    // starts with nothing in flight.
    while (window.framesRequested() > 0) {
        window.takeFrame(OPAQUE, frame);
        if (wanted) wanted = deliver(frame);
    }
    return wanted;
}

}  // namespace tarnwick
