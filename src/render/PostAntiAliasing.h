// PostAntiAliasing: smooths the edges of a finished frame in one pass over
// its pixels, the anti-aliasing a software rasteriser can afford where
// multisampling would cost it every sample of every layer.
#pragma once

#include "platform/gl/GlObject.h"
#include "platform/gl/ShaderProgram.h"
#include "render/RenderOperator.h"

namespace tarnwick {

// Finds edges by the contrast of each pixel's luma with its surroundings and
// blends along them; a pixel without such contrast (flat colour, a gentle
// gradient) comes out as it went in. Its GL objects belong to the context
// current when it first applies, and it must go while that context is.
class PostAntiAliasing {
public:
    PostAntiAliasing();

    // With a single-sampled frame buffer of size bound (frame buffer 0 after
    // a show's frame): copies its colour and draws it back smoothed. Every
    // GL state it changes is restored. Does nothing when the program does not
    // build, which is reported once.
    void apply(TextureSize size);

private:
    // Makes frame_ a texture of size, the copy of the frame the pass reads.
    void prepareCopy(TextureSize size);

    ShaderProgram program_;
    GlTexture frame_;
    TextureSize frameSize_;
};

}  // namespace tarnwick
