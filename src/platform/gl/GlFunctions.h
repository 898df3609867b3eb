// GlFunctions: every OpenGL entry point the show calls, as a table of
// pointers that one list declares and loads, so code that draws needs no GL
// library at link time.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string_view>
#include <vector>

// X(name, return type, parameters): called as gl.name(...), loaded as "gl" name.
// Adding an entry point is one line here.
#define TARNWICK_GL_FUNCTIONS(X)                                                                               \
    /* OpenGL 1.1. */                                                                                          \
    X(Begin, void, (GLenum mode))                                                                              \
    X(BindTexture, void, (GLenum target, GLuint texture))                                                      \
    X(BlendFunc, void, (GLenum source, GLenum destination))                                                    \
    X(CallList, void, (GLuint list))                                                                           \
    X(Clear, void, (GLbitfield mask))                                                                          \
    X(ClearColor, void, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha))                         \
    X(Color3f, void, (GLfloat red, GLfloat green, GLfloat blue))                                               \
    X(Color4f, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                                \
    X(Color4ubv, void, (const GLubyte* color))                                                                 \
    X(CopyTexSubImage2D, void,                                                                                 \
      (GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(CullFace, void, (GLenum mode))                                                                           \
    X(DeleteLists, void, (GLuint list, GLsizei range))                                                         \
    X(DeleteTextures, void, (GLsizei n, const GLuint* textures))                                               \
    X(DepthFunc, void, (GLenum function))                                                                      \
    X(DepthMask, void, (GLboolean flag))                                                                       \
    X(Disable, void, (GLenum capability))                                                                      \
    X(Enable, void, (GLenum capability))                                                                       \
    X(End, void, ())                                                                                           \
    X(EndList, void, ())                                                                                       \
    X(Finish, void, ())                                                                                        \
    X(GenLists, GLuint, (GLsizei range))                                                                       \
    X(GenTextures, void, (GLsizei n, GLuint * textures))                                                       \
    X(GetError, GLenum, ())                                                                                    \
    X(GetIntegerv, void, (GLenum name, GLint * values))                                                        \
    X(GetString, const GLubyte*, (GLenum name))                                                                \
    X(GetTexParameteriv, void, (GLenum target, GLenum name, GLint * values))                                   \
    X(LoadIdentity, void, ())                                                                                  \
    X(MatrixMode, void, (GLenum mode))                                                                         \
    X(MultMatrixf, void, (const GLfloat* matrix))                                                              \
    X(NewList, void, (GLuint list, GLenum mode))                                                               \
    X(Normal3fv, void, (const GLfloat* normal))                                                                \
    X(Ortho, void, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar))   \
    X(PixelStorei, void, (GLenum name, GLint value))                                                           \
    X(PolygonMode, void, (GLenum face, GLenum mode))                                                           \
    X(PopAttrib, void, ())                                                                                     \
    X(PopClientAttrib, void, ())                                                                               \
    X(PopMatrix, void, ())                                                                                     \
    X(PushAttrib, void, (GLbitfield mask))                                                                     \
    X(PushClientAttrib, void, (GLbitfield mask))                                                               \
    X(PushMatrix, void, ())                                                                                    \
    X(ReadBuffer, void, (GLenum mode))                                                                         \
    X(ReadPixels, void,                                                                                        \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid * pixels))          \
    X(Rotatef, void, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                                         \
    X(TexCoord2f, void, (GLfloat s, GLfloat t))                                                                \
    X(TexCoord2fv, void, (const GLfloat* texCoord))                                                            \
    X(TexImage2D, void,                                                                                        \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,          \
       GLenum format, GLenum type, const GLvoid* pixels))                                                      \
    X(TexParameteri, void, (GLenum target, GLenum name, GLint value))                                          \
    X(Translatef, void, (GLfloat x, GLfloat y, GLfloat z))                                                     \
    X(Vertex2f, void, (GLfloat x, GLfloat y))                                                                  \
    X(Vertex3fv, void, (const GLfloat* position))                                                              \
    X(Viewport, void, (GLint x, GLint y, GLsizei width, GLsizei height))                                       \
    /* OpenGL 1.1 fixed-function state and vertex arrays of the scene nodes. */                             \
    X(AlphaFunc, void, (GLenum function, GLclampf reference))                                                  \
    X(ColorMaterial, void, (GLenum face, GLenum mode))                                                         \
    X(ColorPointer, void, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))                    \
    X(DisableClientState, void, (GLenum array))                                                                \
    X(DrawArrays, void, (GLenum mode, GLint first, GLsizei count))                                             \
    X(EnableClientState, void, (GLenum array))                                                                 \
    X(Fogf, void, (GLenum name, GLfloat value))                                                                \
    X(Fogfv, void, (GLenum name, const GLfloat* values))                                                       \
    X(Fogi, void, (GLenum name, GLint value))                                                                  \
    X(GetFloatv, void, (GLenum name, GLfloat * values))                                                        \
    X(Hint, void, (GLenum target, GLenum mode))                                                                \
    X(IsEnabled, GLboolean, (GLenum capability))                                                               \
    X(Lightf, void, (GLenum light, GLenum name, GLfloat value))                                                \
    X(Lightfv, void, (GLenum light, GLenum name, const GLfloat* values))                                       \
    X(LoadMatrixf, void, (const GLfloat* matrix))                                                              \
    X(Materialf, void, (GLenum face, GLenum name, GLfloat value))                                              \
    X(Materialfv, void, (GLenum face, GLenum name, const GLfloat* values))                                     \
    X(NormalPointer, void, (GLenum type, GLsizei stride, const GLvoid* pointer))                               \
    X(TexCoordPointer, void, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))                 \
    X(TexGenfv, void, (GLenum coordinate, GLenum name, const GLfloat* values))                                 \
    X(TexGeni, void, (GLenum coordinate, GLenum name, GLint value))                                            \
    X(VertexPointer, void, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))                   \
    /* Multitexturing. */                                                                                      \
    X(ActiveTexture, void, (GLenum texture))                                                                   \
    /* Frame-buffer and render-buffer objects, with multisample storage and blit. */                          \
    X(IsRenderbufferEXT, GLboolean, (GLuint renderbuffer))                                                     \
    X(BindRenderbufferEXT, void, (GLenum target, GLuint renderbuffer))                                         \
    X(DeleteRenderbuffersEXT, void, (GLsizei n, const GLuint* renderbuffers))                                  \
    X(GenRenderbuffersEXT, void, (GLsizei n, GLuint * renderbuffers))                                          \
    X(RenderbufferStorageEXT, void, (GLenum target, GLenum format, GLsizei width, GLsizei height))             \
    X(RenderbufferStorageMultisampleEXT, void,                                                                 \
      (GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height))                          \
    X(GetRenderbufferParameterivEXT, void, (GLenum target, GLenum name, GLint * values))                       \
    X(IsFramebufferEXT, GLboolean, (GLuint framebuffer))                                                       \
    X(BindFramebufferEXT, void, (GLenum target, GLuint framebuffer))                                           \
    X(DeleteFramebuffersEXT, void, (GLsizei n, const GLuint* framebuffers))                                    \
    X(GenFramebuffersEXT, void, (GLsizei n, GLuint * framebuffers))                                            \
    X(CheckFramebufferStatusEXT, GLenum, (GLenum target))                                                      \
    X(FramebufferTexture1DEXT, void,                                                                           \
      (GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level))                   \
    X(FramebufferTexture2DEXT, void,                                                                           \
      (GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level))                   \
    X(FramebufferTexture3DEXT, void,                                                                           \
      (GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level, GLint layer))      \
    X(FramebufferRenderbufferEXT, void,                                                                        \
      (GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer))                      \
    X(GetFramebufferAttachmentParameterivEXT, void,                                                            \
      (GLenum target, GLenum attachment, GLenum name, GLint * values))                                         \
    X(GenerateMipmapEXT, void, (GLenum target))                                                                \
    X(BlitFramebufferEXT, void,                                                                                \
      (GLint sourceX0, GLint sourceY0, GLint sourceX1, GLint sourceY1, GLint destinationX0,                    \
       GLint destinationY0, GLint destinationX1, GLint destinationY1, GLbitfield mask, GLenum filter))         \
    /* Buffer objects. */                                                                                      \
    X(GenBuffersARB, void, (GLsizei n, GLuint * buffers))                                                      \
    X(BindBufferARB, void, (GLenum target, GLuint buffer))                                                     \
    X(BufferDataARB, void, (GLenum target, GLsizeiptrARB size, const void* data, GLenum usage))                \
    X(MapBufferARB, void*, (GLenum target, GLenum access))                                                     \
    X(UnmapBufferARB, GLboolean, (GLenum target))                                                              \
    X(DeleteBuffersARB, void, (GLsizei n, const GLuint* buffers))                                              \
    X(GetBufferParameterivARB, void, (GLenum target, GLenum name, GLint * values))                             \
    /* GLSL shaders, programs, attributes and uniforms. */                                                     \
    X(CreateShader, GLuint, (GLenum kind))                                                                     \
    X(ShaderSource, void, (GLuint shader, GLsizei count, const GLchar* const* sources, const GLint* lengths))  \
    X(CompileShader, void, (GLuint shader))                                                                    \
    X(GetShaderiv, void, (GLuint shader, GLenum name, GLint * values))                                         \
    X(GetShaderInfoLog, void, (GLuint shader, GLsizei capacity, GLsizei * length, GLchar * log))               \
    X(DeleteShader, void, (GLuint shader))                                                                     \
    X(AttachShader, void, (GLuint program, GLuint shader))                                                     \
    X(CreateProgram, GLuint, ())                                                                               \
    X(DeleteProgram, void, (GLuint program))                                                                   \
    X(IsProgram, GLboolean, (GLuint program))                                                                  \
    X(LinkProgram, void, (GLuint program))                                                                     \
    X(GetProgramiv, void, (GLuint program, GLenum name, GLint * values))                                       \
    X(GetProgramInfoLog, void, (GLuint program, GLsizei capacity, GLsizei * length, GLchar * log))             \
    X(UseProgram, void, (GLuint program))                                                                      \
    X(GetAttribLocation, GLint, (GLuint program, const GLchar* name))                                          \
    X(BindAttribLocation, void, (GLuint program, GLuint index, const GLchar* name))                            \
    X(VertexAttrib1f, void, (GLuint index, GLfloat x))                                                         \
    X(VertexAttrib2f, void, (GLuint index, GLfloat x, GLfloat y))                                              \
    X(GetUniformLocation, GLint, (GLuint program, const GLchar* name))                                         \
    X(Uniform1i, void, (GLint location, GLint x))                                                              \
    X(Uniform2i, void, (GLint location, GLint x, GLint y))                                                     \
    X(Uniform4i, void, (GLint location, GLint x, GLint y, GLint z, GLint w))                                   \
    X(Uniform1f, void, (GLint location, GLfloat x))                                                            \
    X(Uniform1fv, void, (GLint location, GLsizei count, const GLfloat* values))                                \
    X(Uniform2f, void, (GLint location, GLfloat x, GLfloat y))                                                 \
    X(Uniform3f, void, (GLint location, GLfloat x, GLfloat y, GLfloat z))                                      \
    X(Uniform4f, void, (GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                           \
    X(UniformMatrix4fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* values))  \
    /* Immediate-mode colours as floats, for blended trails. */                                               \
    X(Color4fv, void, (const GLfloat* color))

// The GLU functions whose results the show's pictures depend on, loaded as
// "glu" name from the system's GLU library rather than rewritten, so every
// texel stays as it was.
#define TARNWICK_GLU_FUNCTIONS(X)                                                                              \
    X(Build2DMipmaps, GLint,                                                                                   \
      (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,          \
       const void* data))

namespace tarnwick {

using GlProc = void (*)();
using GlProcLookup = GlProc (*)(const char* name);

// One context's entry points. An entry point the driver lacks stays null, so
// code that can do without one checks it first.
struct GlFunctions {
// Turns each list entry into a null-initialised pointer member. For example, X(Clear, void,
// (GLbitfield mask)) becomes void(APIENTRY* Clear)(GLbitfield mask) = nullptr.
#define TARNWICK_GL_MEMBER(name, ret, args) ret(APIENTRY* name) args = nullptr;
    // GLU entries use the same member macro, so they sit in the same table after the GL ones.
    TARNWICK_GL_FUNCTIONS(TARNWICK_GL_MEMBER)
    TARNWICK_GLU_FUNCTIONS(TARNWICK_GL_MEMBER)
#undef TARNWICK_GL_MEMBER

    // Fills the table, GL entry points through lookup and GLU ones through
    // gluLookup; returns the names that stayed null, in table order.
    std::vector<std::string_view> load(GlProcLookup lookup, GlProcLookup gluLookup);
};

// True when a space-separated extension string holds name as a whole word,
// so "GL_ARB_multisample" is not found in "GL_ARB_multisample_ext".
bool extensionListContains(std::string_view extensions, std::string_view name);

}  // namespace tarnwick
