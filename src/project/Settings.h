// Settings: what the user chose before the show starts; the loader pushes
// five of these values into the show's receiver operators.
#pragma once

#include <cstdint>

namespace tarnwick {

struct Settings {
    // Samples per pixel of the window and of the show's render targets
    // (0, 2 or 4); the show's receiver takes it.
    int32_t sampling = 2;
    // Whether each finished frame goes through the post-process
    // anti-aliasing pass before it shows or is written.
    bool postAntiAliasing = false;
    int32_t width = 1024;
    int32_t height = 768;
    int32_t quality = 2;
    bool fullScreen = true;
    float aspectRatio = 4.0f / 3.0f;
    bool msLinear = true;
    bool vertexTextureSupport = true;
};

}  // namespace tarnwick
