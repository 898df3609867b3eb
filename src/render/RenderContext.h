// RenderContext: the render state of one GL context (the texture pool, the
// current target and the size of the screen) and which one is current on
// this thread, which is how render operators find it.
#pragma once

#include "platform/gl/GlContext.h"
#include "render/RenderTexture.h"

namespace tarnwick {

// Made by whoever opens a window, for that window's context, and destroyed
// before the window; current on the constructing thread until destroyed or
// until another one is made current there. Destroying it deletes the pooled
// textures, while the GL context is still there.
class RenderContext : public CurrentOnThread<RenderContext> {
public:
    // gl must be current; screenSize is the output resolution, the size of
    // frame buffer 0 that render targets and layers draw onto.
    RenderContext(GlContext& gl, TextureSize screenSize);

    const GlFunctions& gl() const { return glContext.gl; }
    const GlLimits& limits() const { return glContext.limits; }

    GlContext& glContext;
    TextureSize screenSize;
    // The frame buffer the show draws as the screen: frame buffer 0, or the
    // post-process anti-aliasing's own picture while a frame is drawn for it.
    uint32_t screenFramebuffer = 0;
    RenderTexturePool pool;
    CurrentTarget currentTarget;
    DiscardTarget discardTarget;
};

}  // namespace tarnwick
