/*
 * Turns the one anti-aliasing choice into the two settings fields that carry it, and picks a
 * default from whether an off-screen context's renderer is a software rasteriser.
 */
#include "app/player/AntiAliasing.h"

#include "platform/gl/GlRequirements.h"
#include "platform/window/AppWindow.h"

namespace tarnwick {

void applyAntiAliasing(AntiAliasing choice, Settings& settings) {
    // Only PostProcess sets the flag, and it keeps sampling at 0 like Off, since the pass works on
    // single-sampled targets.
    settings.postAntiAliasing = choice == AntiAliasing::PostProcess;
    switch (choice) {
    case AntiAliasing::Off:
    case AntiAliasing::PostProcess: settings.sampling = 0; break;
    case AntiAliasing::Multisample2x: settings.sampling = 2; break;
    case AntiAliasing::Multisample4x: settings.sampling = 4; break;
    }
}

AntiAliasing defaultAntiAliasing(bool softwareRasteriser) {
    return softwareRasteriser ? AntiAliasing::PostProcess : AntiAliasing::Multisample2x;
}

bool offscreenDriverIsSoftware() {
    // A 1x1 headless context opened only to read the driver's renderer name; when none opens, the
    // answer is false.
    OpenedWindow probe = openHeadless({1, 1, false, 0});
    return probe && isSoftwareRasteriser(reportDriver((*probe)->context().gl).renderer);
}

AntiAliasing chosenOrDefault(std::optional<AntiAliasing> chosen) {
    return chosen ? *chosen : defaultAntiAliasing(offscreenDriverIsSoftware());
}

}  // namespace tarnwick
