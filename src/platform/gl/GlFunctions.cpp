#include "platform/gl/GlFunctions.h"

namespace tarnwick {

GlFunctions gl;

namespace {

std::vector<std::string_view> unresolved;

template <typename Function>
void resolve(Function& entry, const char* name, GlProcLookup lookup) {
    entry = reinterpret_cast<Function>(lookup(name));
    if (!entry) unresolved.emplace_back(name);
}

}  // namespace

bool extensionListContains(std::string_view extensions, std::string_view name) {
    // Words are separated by one or more spaces.
    while (!extensions.empty()) {
        size_t end = extensions.find(' ');
        std::string_view word = extensions.substr(0, end);
        if (!name.empty() && word == name) return true;
        if (end == std::string_view::npos) break;
        extensions.remove_prefix(end + 1);
    }
    return false;
}

bool hasGlExtension(std::string_view name) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && extensionListContains(extensions, name);
}

std::vector<std::string_view> unresolvedGlFunctions() { return unresolved; }

void loadGlFunctions(GlProcLookup lookup) {
    unresolved.clear();
#define TARNWICK_RESOLVE_GL(entry) resolve(gl.entry, #entry, lookup)
    TARNWICK_RESOLVE_GL(glActiveTexture);
    TARNWICK_RESOLVE_GL(glIsRenderbufferEXT);
    TARNWICK_RESOLVE_GL(glBindRenderbufferEXT);
    TARNWICK_RESOLVE_GL(glDeleteRenderbuffersEXT);
    TARNWICK_RESOLVE_GL(glGenRenderbuffersEXT);
    TARNWICK_RESOLVE_GL(glRenderbufferStorageEXT);
    TARNWICK_RESOLVE_GL(glRenderbufferStorageMultisampleEXT);
    TARNWICK_RESOLVE_GL(glGetRenderbufferParameterivEXT);
    TARNWICK_RESOLVE_GL(glIsFramebufferEXT);
    TARNWICK_RESOLVE_GL(glBindFramebufferEXT);
    TARNWICK_RESOLVE_GL(glDeleteFramebuffersEXT);
    TARNWICK_RESOLVE_GL(glGenFramebuffersEXT);
    TARNWICK_RESOLVE_GL(glCheckFramebufferStatusEXT);
    TARNWICK_RESOLVE_GL(glFramebufferTexture1DEXT);
    TARNWICK_RESOLVE_GL(glFramebufferTexture2DEXT);
    TARNWICK_RESOLVE_GL(glFramebufferTexture3DEXT);
    TARNWICK_RESOLVE_GL(glFramebufferRenderbufferEXT);
    TARNWICK_RESOLVE_GL(glGetFramebufferAttachmentParameterivEXT);
    TARNWICK_RESOLVE_GL(glGenerateMipmapEXT);
    TARNWICK_RESOLVE_GL(glBlitFramebufferEXT);
    TARNWICK_RESOLVE_GL(glGenBuffersARB);
    TARNWICK_RESOLVE_GL(glBindBufferARB);
    TARNWICK_RESOLVE_GL(glBufferDataARB);
    TARNWICK_RESOLVE_GL(glMapBufferARB);
    TARNWICK_RESOLVE_GL(glUnmapBufferARB);
    TARNWICK_RESOLVE_GL(glDeleteBuffersARB);
    TARNWICK_RESOLVE_GL(glGetBufferParameterivARB);
    TARNWICK_RESOLVE_GL(glCreateShader);
    TARNWICK_RESOLVE_GL(glShaderSource);
    TARNWICK_RESOLVE_GL(glCompileShader);
    TARNWICK_RESOLVE_GL(glAttachShader);
    TARNWICK_RESOLVE_GL(glCreateProgram);
    TARNWICK_RESOLVE_GL(glDeleteProgram);
    TARNWICK_RESOLVE_GL(glLinkProgram);
    TARNWICK_RESOLVE_GL(glUseProgram);
    TARNWICK_RESOLVE_GL(glGetAttribLocation);
    TARNWICK_RESOLVE_GL(glBindAttribLocation);
    TARNWICK_RESOLVE_GL(glVertexAttrib1f);
    TARNWICK_RESOLVE_GL(glVertexAttrib2f);
    TARNWICK_RESOLVE_GL(glGetUniformLocation);
    TARNWICK_RESOLVE_GL(glUniform1i);
    TARNWICK_RESOLVE_GL(glUniform2i);
    TARNWICK_RESOLVE_GL(glUniform4i);
    TARNWICK_RESOLVE_GL(glUniform1f);
    TARNWICK_RESOLVE_GL(glUniform1fv);
    TARNWICK_RESOLVE_GL(glUniform2f);
    TARNWICK_RESOLVE_GL(glUniform3f);
    TARNWICK_RESOLVE_GL(glUniform4f);
    TARNWICK_RESOLVE_GL(glUniformMatrix4fv);
#undef TARNWICK_RESOLVE_GL
}

}  // namespace tarnwick
