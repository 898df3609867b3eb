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
    ~PostAntiAliasing();
    PostAntiAliasing(const PostAntiAliasing&) = delete;
    PostAntiAliasing& operator=(const PostAntiAliasing&) = delete;

    // With a render context current: has the show's next frame drawn into
    // the pass's own picture of size (colour and depth) instead of frame
    // buffer 0, as the context's screen frame buffer, so that apply reads it
    // where it lies; copying frame buffer 0 costs a software rasteriser as
    // much as drawing it. Does nothing when the program does not build.
    void beginFrame(TextureSize size);

    // With a single-sampled frame of size drawn into the pass's picture
    // after beginFrame: draws it smoothed into frame buffer 0, bound
    // afterwards, which is the screen's frame buffer again. Without
    // beginFrame: copies the frame buffer bound and draws it back smoothed.
    // Every other GL state it changes is restored. Does nothing when the
    // program does not build, which is reported once.
    void apply(TextureSize size);

private:
    // Makes frame_ a texture of size, the picture the pass reads, and binds
    // it; the frame buffer and its depth buffer go with a new texture.
    void prepareFrame(TextureSize size);
    // Whether the context's screen is the pass's picture; gives the screen
    // back to frame buffer 0 either way.
    bool takeScreenBack();

    ShaderProgram program_;
    GlTexture frame_;
    GlRenderbuffer depth_;
    GlFramebuffer framebuffer_;
    TextureSize frameSize_;
};

}  // namespace tarnwick
