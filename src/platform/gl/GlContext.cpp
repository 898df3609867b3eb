/*
 * Builds a GlContext out of the GL context already current on the thread. It fills the function
 * table, reads the driver limits and only then makes itself current. Each created object passes
 * through adopt, which raises a per-kind count in live_. detail::deleteGlObject deletes the GL
 * name and lowers that count again, so liveObjects gives the names made here and not yet deleted.
 */
#include "platform/gl/GlContext.h"

#include <numeric>

namespace tarnwick {

namespace {

// Reads one integer state value. The value starts at 0 so it stays 0 if the driver writes nothing.
GLint glInteger(const GlFunctions& gl, GLenum name) {
    GLint value = 0;
    gl.GetIntegerv(name, &value);
    return value;
}

}  // namespace

// gl is declared before unresolved_, so the table exists by the time load fills it in this
// initializer. The body below can then call through gl.
GlContext::GlContext(GlProcLookup lookup, GlProcLookup gluLookup) : unresolved_(gl.load(lookup, gluLookup)) {
    limits.maxTextureSize = glInteger(gl, GL_MAX_TEXTURE_SIZE);
    limits.maxVertexTextureImageUnits = glInteger(gl, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // GL_MAX_VIEWPORT_DIMS returns two values, width then height, so a single GLint would not hold
    // them.
    GLint viewport[2] = {};
    gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.maxViewportWidth = viewport[0];
    limits.maxViewportHeight = viewport[1];
    // The extension string alone is not enough. Both multisample entry points must also have
    // loaded, or multisampled render textures could not be stored or resolved.
    limits.multisampleSupported =
        hasGlExtension("GL_ARB_multisample") && gl.RenderbufferStorageMultisampleEXT && gl.BlitFramebufferEXT;
    // Asked only where the name is known, so no GL error is left behind.
    if (limits.multisampleSupported) limits.maxSamples = glInteger(gl, GL_MAX_SAMPLES_EXT);
    // Called last, once gl and limits hold their values.
    makeCurrent();
}

bool GlContext::hasGlExtension(std::string_view name) const {
    // A null extension string counts as no extensions at all.
    const auto* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    return extensions && extensionListContains(extensions, name);
}

template <GlObjectKind KIND>
GlObject<KIND> GlContext::adopt(GLuint name) {
    // A zero name means GL made no object (CreateProgram or GenLists return 0 then). The result is
    // an empty handle, and it is left out of live_.
    if (name == 0) return {};
    ++live_[size_t(KIND)];
    return GlObject<KIND>(*this, name);
}

GlTexture GlContext::createTexture() {
    GLuint name = 0;
    gl.GenTextures(1, &name);
    return adopt<GlObjectKind::Texture>(name);
}

GlFramebuffer GlContext::createFramebuffer() {
    GLuint name = 0;
    gl.GenFramebuffersEXT(1, &name);
    return adopt<GlObjectKind::Framebuffer>(name);
}

GlRenderbuffer GlContext::createRenderbuffer() {
    GLuint name = 0;
    gl.GenRenderbuffersEXT(1, &name);
    return adopt<GlObjectKind::Renderbuffer>(name);
}

GlProgram GlContext::createProgram() { return adopt<GlObjectKind::Program>(gl.CreateProgram()); }

GlBuffer GlContext::createBuffer() {
    GLuint name = 0;
    gl.GenBuffersARB(1, &name);
    return adopt<GlObjectKind::Buffer>(name);
}

GlDisplayList GlContext::createDisplayList() { return adopt<GlObjectKind::DisplayList>(gl.GenLists(1)); }

// The int64_t(0) seed makes std::accumulate add in 64 bits; a plain 0 would sum as int.
int64_t GlContext::liveObjects() const { return std::accumulate(live_.begin(), live_.end(), int64_t(0)); }

void detail::deleteGlObject(GlContext& context, GlObjectKind kind, GLuint name) {
    const GlFunctions& gl = context.gl;
    switch (kind) {
    // Each case pairs with the matching create call. Programs are deleted by name alone, and lists
    // with a range of 1 to match GenLists(1).
    case GlObjectKind::Texture: gl.DeleteTextures(1, &name); break;
    case GlObjectKind::Framebuffer: gl.DeleteFramebuffersEXT(1, &name); break;
    case GlObjectKind::Renderbuffer: gl.DeleteRenderbuffersEXT(1, &name); break;
    case GlObjectKind::Program: gl.DeleteProgram(name); break;
    case GlObjectKind::Buffer: gl.DeleteBuffersARB(1, &name); break;
    case GlObjectKind::DisplayList: gl.DeleteLists(name, 1); break;
    }
    // Undoes the increment adopt made for this kind.
    --context.live_[size_t(kind)];
}

}  // namespace tarnwick
