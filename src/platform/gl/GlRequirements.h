// GlRequirements: what the show cannot draw without, checked once when a
// context opens, so a driver that lacks something fails there with one
// message instead of drawing wrong pictures later.
#pragma once

#include "platform/gl/GlFunctions.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// What a context reported about itself.
struct GlDriverReport {
    std::string renderer;
    // GL_VERSION and GL_SHADING_LANGUAGE_VERSION as given ("4.5 (Compatibility
    // Profile) Mesa 22.3.6", "4.50").
    std::string version;
    std::string shadingLanguageVersion;
    std::string extensions;
    // The fixed-function pipeline is there: below 3.1 always, then through
    // GL_ARB_compatibility or a compatibility profile.
    bool fixedFunction = true;
};

// Asks the current context.
GlDriverReport reportDriver(const GlFunctions& gl);

// Each requirement the report does not meet, in a few words with what the
// driver offers instead; empty when the show can draw.
//   OpenGL 2.1 in a compatibility profile: fixed-function drawing, GLSL and
//     pixel buffer objects (frames read back without stalling)
//   GLSL 1.20: every shader is "#version 120"
//   GL_EXT_framebuffer_object: render targets and post effects
// Multisampling and vertex textures are optional: without them targets draw
// single-sampled and the show leaves out what needs vertex textures.
std::vector<std::string> missingRequirements(const GlDriverReport& report);

// Whether a renderer, by the name it reports, draws on the processor:
// llvmpipe, softpipe, zink over lavapipe (whose device is named after
// llvmpipe), classic swrast, SwiftShader and Windows' basic render driver.
// There every multisample costs shading, so the show picks its anti-aliasing
// by it. A name it does not know counts as hardware.
bool isSoftwareRasteriser(std::string_view renderer);

// One sentence naming the driver and everything missing.
std::string describeMissing(const GlDriverReport& report, const std::vector<std::string>& missing);

}  // namespace tarnwick
