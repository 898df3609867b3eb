/*
 * Builds one context's render state and makes it current here.
 */
#include "render/RenderContext.h"

namespace tarnwick {

RenderContext::RenderContext(GlContext& gl, TextureSize screenSize) : glContext(gl), screenSize(screenSize) {
    makeCurrent();
}

}  // namespace tarnwick
