// GlFunctions: the OpenGL entry points beyond OpenGL 1.1 that the show calls
// (frame-buffer objects, buffer objects, GLSL), and the extension query.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string_view>
#include <vector>

namespace tarnwick {

// Filled when a window or off-screen context opens; an entry point the
// driver lacks stays null, so code that can do without one checks it first.
struct GlFunctions {
    // Multitexturing.
    PFNGLACTIVETEXTUREPROC glActiveTexture = nullptr;
    // Frame-buffer and render-buffer objects, with multisample storage and blit.
    PFNGLISRENDERBUFFEREXTPROC glIsRenderbufferEXT = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC glRenderbufferStorageMultisampleEXT = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC glGetRenderbufferParameterivEXT = nullptr;
    PFNGLISFRAMEBUFFEREXTPROC glIsFramebufferEXT = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE1DEXTPROC glFramebufferTexture1DEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE3DEXTPROC glFramebufferTexture3DEXT = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT = nullptr;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC glGetFramebufferAttachmentParameterivEXT = nullptr;
    PFNGLGENERATEMIPMAPEXTPROC glGenerateMipmapEXT = nullptr;
    PFNGLBLITFRAMEBUFFEREXTPROC glBlitFramebufferEXT = nullptr;
    // Buffer objects.
    PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
    PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
    PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
    PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
    PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
    PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB = nullptr;
    // GLSL shaders, programs, attributes and uniforms.
    PFNGLCREATESHADERPROC glCreateShader = nullptr;
    PFNGLSHADERSOURCEPROC glShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC glCompileShader = nullptr;
    PFNGLATTACHSHADERPROC glAttachShader = nullptr;
    PFNGLCREATEPROGRAMPROC glCreateProgram = nullptr;
    PFNGLDELETEPROGRAMPROC glDeleteProgram = nullptr;
    PFNGLLINKPROGRAMPROC glLinkProgram = nullptr;
    PFNGLUSEPROGRAMPROC glUseProgram = nullptr;
    PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC glBindAttribLocation = nullptr;
    PFNGLVERTEXATTRIB1FPROC glVertexAttrib1f = nullptr;
    PFNGLVERTEXATTRIB2FPROC glVertexAttrib2f = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC glUniform1i = nullptr;
    PFNGLUNIFORM2IPROC glUniform2i = nullptr;
    PFNGLUNIFORM4IPROC glUniform4i = nullptr;
    PFNGLUNIFORM1FPROC glUniform1f = nullptr;
    PFNGLUNIFORM1FVPROC glUniform1fv = nullptr;
    PFNGLUNIFORM2FPROC glUniform2f = nullptr;
    PFNGLUNIFORM3FPROC glUniform3f = nullptr;
    PFNGLUNIFORM4FPROC glUniform4f = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv = nullptr;
};

extern GlFunctions gl;

// True when the current context's extension string holds name as a whole
// word, so "GL_ARB_multisample" is not found in "GL_ARB_multisample_ext".
bool hasGlExtension(std::string_view name);

// The same test on a given space-separated extension string.
bool extensionListContains(std::string_view extensions, std::string_view name);

// The entries of gl that the last load left null, in table order.
std::vector<std::string_view> unresolvedGlFunctions();

using GlProc = void (*)();
using GlProcLookup = GlProc (*)(const char* name);

// Fills gl through the platform's get-proc-address. Only the window
// implementations call it, once their context is current.
void loadGlFunctions(GlProcLookup lookup);

}  // namespace tarnwick
