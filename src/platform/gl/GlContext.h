// GlContext: what belongs to one OpenGL context: its entry points and the
// limits asked of the driver once; and which context is current on this
// thread, which is how drawing code finds them.
#pragma once

#include "base/CurrentOnThread.h"
#include "platform/gl/GlFunctions.h"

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

    GlFunctions gl;
    GlLimits limits;

private:
    std::vector<std::string_view> unresolved_;
};

// The function table of the context current on this thread.
inline const GlFunctions& currentGl() { return GlContext::current().gl; }

}  // namespace tarnwick
