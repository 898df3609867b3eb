#include "app/OffscreenShow.h"

#include "app/ClipSchedule.h"
#include "app/LoadedShow.h"
#include "app/Playback.h"
#include "platform/window/AppWindow.h"
#include "render/RenderContext.h"

namespace tarnwick {

namespace {

// As the player's window, which asks for the most samples the driver offers.
constexpr int32_t SURFACE_SAMPLING = 4;

}  // namespace

Expected<std::unique_ptr<OffscreenShow>, std::string> OffscreenShow::open(std::span<const uint8_t> stream,
                                                                          const LoadErrorDescriber& describeLoadError,
                                                                          Settings settings) {
    OpenedWindow opened = openHeadless({settings.width, settings.height, false, SURFACE_SAMPLING});
    if (!opened) return unexpected("cannot draw off-screen: " + opened.error().message);
    std::unique_ptr<OffscreenShow> show(new OffscreenShow);
    show->window_ = std::move(*opened);
    show->renderContext_ =
        std::make_unique<RenderContext>(show->window_->context(), TextureSize{settings.width, settings.height});
    auto loaded = loadShow(stream, settings, *show->window_);
    if (!loaded) return unexpected(describeLoadError(loaded.error().streamError));
    show->project_ = std::move(*loaded);
    prepareFrameState();
    return show;
}

// The project goes before the render context its targets drew with.
OffscreenShow::~OffscreenShow() {
    project_.reset();
    renderContext_.reset();
}

int32_t OffscreenShow::width() const { return window_->width(); }
int32_t OffscreenShow::height() const { return window_->height(); }

std::vector<uint8_t> OffscreenShow::frameAt(double seconds) {
    drawShowFrame(*project_, frameTime(seconds));
    std::vector<uint8_t> frame = window_->readFrame();
    // A screen shows no alpha; the files show what the screen would.
    for (size_t alpha = 3; alpha < frame.size(); alpha += 4) frame[alpha] = 255;
    window_->present();
    return frame;
}

}  // namespace tarnwick
