// Settings: what the user chose before the show starts; the loader pushes
// five of these values into the show's receiver operators.
#pragma once

#include <cstdint>

namespace tarnwick {

struct Settings {
    int32_t sampling = 2;
    int32_t width = 1024;
    int32_t height = 768;
    int32_t quality = 2;
    bool fullScreen = true;
    float aspectRatio = 4.0f / 3.0f;
    bool msLinear = true;
    bool vertexTextureSupport = true;
};

}  // namespace tarnwick
