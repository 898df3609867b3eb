// AntiAliasing: the one choice of how the show smooths its edges, as the
// setup dialog and the command line offer it, and its default for the
// driver at hand.
#pragma once

#include "project/Settings.h"

#include <optional>

namespace tarnwick {

// Off: hard edges. PostProcess: single-sampled targets, and the finished
// frame smoothed along its edges in one pass. Multisample2x, 4x: every layer
// drawn with that many samples a pixel, which a software rasteriser shades
// one by one.
enum class AntiAliasing { Off, PostProcess, Multisample2x, Multisample4x };

// Sets what the choice stands for: settings.sampling and
// settings.postAntiAliasing.
void applyAntiAliasing(AntiAliasing choice, Settings& settings);

// The choice where the user made none: the post-process pass on a software
// rasteriser, where the show at 4x takes nearly twice as long a frame as
// single-sampled; 2x multisampling on hardware, which pays little for it.
AntiAliasing defaultAntiAliasing(bool softwareRasteriser);

// Whether the OpenGL an off-screen context gets on this machine is a
// software rasteriser, asked of a context opened for the purpose; false when
// none opens (the window's own failure then says why). render and export
// draw on that driver; a window on the same display is taken to draw on the
// same one.
bool offscreenDriverIsSoftware();

// chosen, or the default for this machine's driver when there is none (only
// then is the driver asked).
AntiAliasing chosenOrDefault(std::optional<AntiAliasing> chosen);

}  // namespace tarnwick
