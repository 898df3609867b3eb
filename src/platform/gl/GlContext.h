// GlContext: what belongs to one OpenGL context: its entry points, the
// limits asked of the driver once and the objects made in it; and which
// context is current on this thread, which is how drawing code finds them.
#pragma once

#include "base/CurrentOnThread.h"
#include "platform/gl/GlFunctions.h"
#include "platform/gl/GlObject.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick {

struct GlLimits {
    // GL_MAX_SAMPLES; 0 without multisampled render buffers.
    GLint maxSamples = 0;
    GLint maxTextureSize = 0;
    GLint maxVertexTextureImageUnits = 0;
    GLint maxViewportWidth = 0;
    GLint maxViewportHeight = 0;
    // GL_ARB_multisample with multisampled render-buffer storage and blits:
    // what multisampled render textures need.
    bool multisampleSupported = false;
};

// Current on a thread the way GL's own context is (see CurrentOnThread).
class GlContext : public CurrentOnThread<GlContext> {
public:
    // With the GL context current on this thread: loads the table, asks for
    // the limits and becomes current.
    GlContext(GlProcLookup lookup, GlProcLookup gluLookup);

    // True when the context's extension string holds name as a whole word.
    bool hasGlExtension(std::string_view name) const;
    // The entry points the driver did not give, in table order.
    const std::vector<std::string_view>& unresolved() const { return unresolved_; }

    // New objects of this context, each owned by the handle returned. A
    // program is empty when GL made none.
    GlTexture createTexture();
    GlFramebuffer createFramebuffer();
    GlRenderbuffer createRenderbuffer();
    GlProgram createProgram();
    GlBuffer createBuffer();
    GlDisplayList createDisplayList();

    // How many objects of a kind, or of all kinds, are alive: made through
    // this context and not yet deleted.
    int64_t liveObjects(GlObjectKind kind) const { return live_[size_t(kind)]; }
    int64_t liveObjects() const;

    GlFunctions gl;
    GlLimits limits;

private:
    friend void detail::deleteGlObject(GlContext&, GlObjectKind, GLuint);

    template <GlObjectKind KIND>
    GlObject<KIND> adopt(GLuint name);

    std::vector<std::string_view> unresolved_;
    std::array<int64_t, GL_OBJECT_KIND_COUNT> live_{};
};

// The function table of the context current on this thread.
inline const GlFunctions& currentGl() { return GlContext::current().gl; }

}  // namespace tarnwick
