/*
 * Builds one GLSL shader stage into a program on the first call to ready() and keeps the outcome,
 * so the work and any failure report happen at most once. build() puts the version line in front
 * of the caller's lines, compiles, attaches, binds the attribute locations and links. It reports a
 * failure to standard error under the owner's name. It needs a GlContext current: build takes
 * GlContext::current(), and uniform() asks the current GL.
 */
#include "platform/gl/ShaderProgram.h"

#include "platform/gl/GlContext.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace tarnwick {

namespace {

// The array constructors the effects use need GLSL 1.20; without a version
// line a driver compiles 1.10.
constexpr const char* VERSION_LINE = "#version 120\n";

// Works for shaders and programs alike, since the length and log queries are passed in. The buffer
// gets at least one byte so data() is writable even when the driver reports no log. It is then cut
// to the count written, which leaves out the terminating null.
template <typename GetLength, typename GetLog>
std::string infoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // For example, a reported length of 57 gives a 57-byte buffer; the driver writes 56 characters
    // plus the null, and the string keeps the 56.
    std::string log(size_t(std::max(length, 1)), '\0');
    GLsizei written = 0;
    getLog(object, GLsizei(log.size()), &written, log.data());
    log.resize(size_t(written));
    return log;
}

void report(std::string_view owner, std::string_view failure, const std::string& log) {
    std::cerr << owner << ": " << failure << ":\n" << log << '\n';
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view owner, std::span<const char* const> lines, GLenum stage,
                             std::span<const AttributeBinding> attributes)
    : owner_(owner), lines_(lines), stage_(stage), attributes_(attributes) {}

bool ShaderProgram::ready() {
    // Only an Unbuilt program is built; Failed is kept, so a shader that did not compile is not
    // compiled and reported again on every frame.
    if (state_ == State::Unbuilt) state_ = build() ? State::Ready : State::Failed;
    return state_ == State::Ready;
}

// Asks the driver on each call, on whichever context is current, so that must be the one the
// program was built on.
GLint ShaderProgram::uniform(const char* name) const {
    return currentGl().GetUniformLocation(program_.name(), name);
}

// The shader is flagged for deletion once attached: the program keeps it
// alive as long as it needs it.
bool ShaderProgram::build() {
    GlContext& context = GlContext::current();
    const GlFunctions& gl = context.gl;
    // The version line goes first and the caller's lines follow unchanged; GL joins them without
    // separators.
    std::vector<const GLchar*> sources{VERSION_LINE};
    sources.insert(sources.end(), lines_.begin(), lines_.end());
    GLuint shader = gl.CreateShader(stage_);
    // A null length array means each string is read up to its terminating null.
    gl.ShaderSource(shader, GLsizei(sources.size()), sources.data(), nullptr);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        // On a compile failure no program is created, so program_ stays as it was.
        report(owner_, "shader does not compile", infoLog(shader, gl.GetShaderiv, gl.GetShaderInfoLog));
        gl.DeleteShader(shader);
        return false;
    }
    program_ = context.createProgram();
    gl.AttachShader(program_.name(), shader);
    gl.DeleteShader(shader);
    // Bound locations take effect only at the next link, so binding must come before LinkProgram.
    for (const AttributeBinding& attribute : attributes_)
        gl.BindAttribLocation(program_.name(), attribute.location, attribute.name);
    gl.LinkProgram(program_.name());
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program_.name(), GL_LINK_STATUS, &linked);
    if (!linked) {
        report(owner_, "shader program does not link",
               infoLog(program_.name(), gl.GetProgramiv, gl.GetProgramInfoLog));
        program_.reset();
        return false;
    }
    return true;
}

}  // namespace tarnwick
