#include "platform/gl/GlContext.h"

namespace tarnwick {

namespace {

GLint glInteger(const GlFunctions& gl, GLenum name) {
    GLint value = 0;
    gl.GetIntegerv(name, &value);
    return value;
}

}  // namespace

GlContext::GlContext(GlProcLookup lookup, GlProcLookup gluLookup) : unresolved_(gl.load(lookup, gluLookup)) {
    limits.maxTextureSize = glInteger(gl, GL_MAX_TEXTURE_SIZE);
    limits.maxVertexTextureImageUnits = glInteger(gl, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    GLint viewport[2] = {};
    gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.maxViewportWidth = viewport[0];
    limits.maxViewportHeight = viewport[1];
    limits.multisampleSupported =
        hasGlExtension("GL_ARB_multisample") && gl.RenderbufferStorageMultisampleEXT && gl.BlitFramebufferEXT;
    // Asked only where the name is known, so no GL error is left behind.
    if (limits.multisampleSupported) limits.maxSamples = glInteger(gl, GL_MAX_SAMPLES_EXT);
    makeCurrent();
}

bool GlContext::hasGlExtension(std::string_view name) const {
    const auto* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    return extensions && extensionListContains(extensions, name);
}

}  // namespace tarnwick
