// TextureSource: what a scene needs of an operator whose picture it puts on
// its geometry. Render operators provide it; the scene library cannot name
// them, since the render library draws scenes and so sits above it.
#pragma once

#include <cstdint>

namespace tarnwick {

class TextureSource {
public:
    virtual ~TextureSource() = default;
    // The GL name of the picture's colour texture; 0 when there is none yet.
    virtual uint32_t colorTexture() = 0;
};

}  // namespace tarnwick
