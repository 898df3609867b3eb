// ShaderProgram: a GLSL 1.20 program of one shader stage that one operator
// builds on first use and owns, with compile and link failures reported once.
#pragma once

#include "platform/gl/GlFunctions.h"
#include "platform/gl/GlObject.h"

#include <span>
#include <string_view>

namespace tarnwick {

// A generic vertex attribute that the program reads at a fixed location.
struct AttributeBinding {
    GLuint location;
    const char* name;
};

// The source lines are concatenated as they are, without line breaks, after a
// "#version 120" line. Only the one stage is attached: a fragment program
// leaves the vertex stage to fixed function (which supplies gl_TexCoord[0]),
// a vertex program leaves texturing and fog to it. The program belongs to
// the context current when it is built and is deleted with the handle.
class ShaderProgram {
public:
    // owner names the operator class in the failure report; lines and
    // attributes must outlive the handle (they are string literals). stage is
    // GL_FRAGMENT_SHADER or GL_VERTEX_SHADER; attributes are bound before
    // linking.
    ShaderProgram(std::string_view owner, std::span<const char* const> lines, GLenum stage = GL_FRAGMENT_SHADER,
                  std::span<const AttributeBinding> attributes = {});

    // Builds the program at the first call. False when it did not compile or
    // link: the first failure writes the owner and the driver's log to
    // standard error, later calls stay false without a word.
    bool ready();
    // Location of a uniform of the built program (-1 when it has none).
    GLint uniform(const char* name) const;
    GLuint name() const { return program_.name(); }

private:
    enum class State { Unbuilt, Ready, Failed };

    bool build();

    std::string_view owner_;
    std::span<const char* const> lines_;
    GLenum stage_;
    std::span<const AttributeBinding> attributes_;
    State state_ = State::Unbuilt;
    GlProgram program_;
};

}  // namespace tarnwick
