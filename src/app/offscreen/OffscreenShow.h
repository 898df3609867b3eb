// OffscreenShow: a show loaded on an off-screen surface, drawing the frames
// render, export and the contact sheet write, all alike.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"
#include "core/StreamReader.h"
#include "project/Settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

class AppWindow;
class PostAntiAliasing;
class Project;
class RenderContext;

class OffscreenShow {
public:
    // Opens the surface at the settings' size and loads stream onto it; each
    // frame goes through the post-process anti-aliasing pass when the
    // settings ask for it, so the files look as the player shows them.
    // A stream the reader rejects gives its error unplaced: the caller
    // names the show.
    static Expected<std::unique_ptr<OffscreenShow>, Error> open(std::span<const uint8_t> stream, Settings settings);
    ~OffscreenShow();

    int32_t width() const;
    int32_t height() const;
    // Where the show's last clip ends, in seconds; later frames are black.
    double lengthSeconds() const;
    // What the user should know about how the frames are drawn (a
    // multisampling the driver could not draw, dropped); empty when nothing.
    const std::string& warning() const { return warning_; }

    // Draws the frame at show time seconds and reads it back, RGBA with the
    // top row first and alpha 255, as the screen would show it. Frames are
    // drawn in the order asked, as playing would.
    std::vector<uint8_t> frameAt(double seconds);
    // The frames at times, drawn in order and handed to deliver in order,
    // each as frameAt gives it. A frame is read back while the next ones
    // draw, so deliver sees it two frames later. deliver may move the frame
    // away and leave storage of a used frame in its place, which the next
    // frame is read into. Stops drawing once deliver returns false, and
    // returns false then.
    using FrameSink = std::function<bool(std::vector<uint8_t>& frame)>;
    bool drawFrames(std::span<const double> times, const FrameSink& deliver);

private:
    OffscreenShow() = default;

    std::unique_ptr<AppWindow> window_;
    std::unique_ptr<RenderContext> renderContext_;
    std::unique_ptr<Project> project_;
    // Null unless the settings ask for the post-process pass.
    std::unique_ptr<PostAntiAliasing> antiAliasing_;
    std::string warning_;
};

}  // namespace tarnwick
