// Tests of the GL function table and the extension query: the entry points
// resolve and do their work on a real context, and extension names match
// only as whole words.
#include "platform/gl/GlFunctions.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace tarnwick {
namespace {

TEST(ExtensionList, MatchesWholeWordsOnly) {
    struct Case {
        const char* name;
        const char* extensions;
        const char* wanted;
        bool found;
    };
    const Case cases[] = {
        {"middle word", "GL_A GL_ARB_multisample GL_B", "GL_ARB_multisample", true},
        {"first word", "GL_ARB_multisample GL_A", "GL_ARB_multisample", true},
        {"last word", "GL_A GL_ARB_multisample", "GL_ARB_multisample", true},
        {"only word", "GL_ARB_multisample", "GL_ARB_multisample", true},
        {"repeated and trailing spaces", "GL_A   GL_ARB_multisample  ", "GL_ARB_multisample", true},
        {"leading spaces", "  GL_ARB_multisample", "GL_ARB_multisample", true},
        {"only a longer name", "GL_A GL_ARB_multisample_ext GL_B", "GL_ARB_multisample", false},
        {"longer name last", "GL_A GL_ARB_multisample_ext", "GL_ARB_multisample", false},
        {"name ends a word", "GL_A XGL_ARB_multisample", "GL_ARB_multisample", false},
        {"string shorter than name", "GL_ARB", "GL_ARB_multisample", false},
        {"case differs", "GL_arb_multisample", "GL_ARB_multisample", false},
        {"empty string", "", "GL_ARB_multisample", false},
        {"empty name", "GL_A GL_B", "", false},
        {"empty name among spaces", "GL_A  GL_B ", "", false},
        {"two words as one name", "GL_A GL_B", "GL_A GL_B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extensionListContains(c.extensions, c.wanted), c.found);
    }
}

class GlFunctionsGLTest : public test::HeadlessGL<16, 16> {};

TEST_F(GlFunctionsGLTest, HasGlExtensionReadsTheContextsExtensionString) {
    std::string_view extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string_view lastWord = extensions.substr(extensions.find_last_of(' ', extensions.find_last_not_of(' ')) + 1);
    lastWord = lastWord.substr(0, lastWord.find(' '));
    ASSERT_FALSE(lastWord.empty());
    EXPECT_TRUE(hasGlExtension(lastWord));
    EXPECT_TRUE(hasGlExtension("GL_EXT_framebuffer_object"));
    EXPECT_FALSE(hasGlExtension("GL_EXT_framebuffer"));
    EXPECT_FALSE(hasGlExtension("GL_EXT_framebuffer_object_"));
}

// What the table's entry points come from; llvmpipe has all of it.
TEST_F(GlFunctionsGLTest, EveryEntryPointResolves) {
    for (const char* extension : {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_multisample",
                                  "GL_EXT_framebuffer_blit", "GL_ARB_vertex_buffer_object", "GL_ARB_multisample"}) {
        EXPECT_TRUE(hasGlExtension(extension)) << extension;
    }
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_GE(std::stod(version), 2.0) << version;
    std::string unresolved;
    for (std::string_view name : unresolvedGlFunctions()) unresolved += std::string(name) + " ";
    EXPECT_EQ(unresolved, "");
    EXPECT_NE(gl.glActiveTexture, nullptr);
    EXPECT_NE(gl.glRenderbufferStorageMultisampleEXT, nullptr);
    EXPECT_NE(gl.glBlitFramebufferEXT, nullptr);
    EXPECT_NE(gl.glUniformMatrix4fv, nullptr);
}

TEST_F(GlFunctionsGLTest, ActiveTextureSelectsTheUnit) {
    gl.glActiveTexture(GL_TEXTURE1);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    gl.glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(unit, GL_TEXTURE1);
}

// The way multisampled render textures are resolved: draw into a
// multisampled render buffer, blit into a texture, build its mipmaps.
TEST_F(GlFunctionsGLTest, MultisampledRenderBufferResolvesIntoATexture) {
    GLuint framebuffers[2] = {};
    GLuint colorBuffer = 0;
    GLuint texture = 0;
    gl.glGenFramebuffersEXT(2, framebuffers);
    gl.glGenRenderbuffersEXT(1, &colorBuffer);
    glGenTextures(1, &texture);

    gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colorBuffer);
    gl.glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, 4, GL_RGBA8, 8, 8);
    GLint samples = 0;
    gl.glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_GE(samples, 4);
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers[0]);
    EXPECT_TRUE(gl.glIsFramebufferEXT(framebuffers[0]));
    EXPECT_TRUE(gl.glIsRenderbufferEXT(colorBuffer));
    gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colorBuffer);
    EXPECT_EQ(gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT);

    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers[1]);
    gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    GLint attached = 0;
    gl.glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
    EXPECT_EQ(GLuint(attached), texture);
    EXPECT_EQ(gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    gl.glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffers[0]);
    gl.glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffers[1]);
    gl.glBlitFramebufferEXT(0, 0, 8, 8, 0, 0, 8, 8, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gl.glGenerateMipmapEXT(GL_TEXTURE_2D);

    std::array<uint8_t, 8 * 8 * 4> level0{};
    std::array<uint8_t, 4 * 4 * 4> level1{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const std::array<uint8_t, 4> expected = {51, 102, 153, 204};
    for (size_t i = 0; i < level0.size(); i += 4) {
        ASSERT_EQ((std::array<uint8_t, 4>{level0[i], level0[i + 1], level0[i + 2], level0[i + 3]}), expected) << i;
    }
    for (size_t i = 0; i < level1.size(); i += 4) {
        ASSERT_EQ((std::array<uint8_t, 4>{level1[i], level1[i + 1], level1[i + 2], level1[i + 3]}), expected) << i;
    }

    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    gl.glDeleteRenderbuffersEXT(1, &colorBuffer);
    gl.glDeleteFramebuffersEXT(2, framebuffers);
}

TEST_F(GlFunctionsGLTest, BufferObjectHoldsWhatWasStored) {
    const std::array<float, 4> stored = {1.5f, -2.0f, 0.25f, 8.0f};
    GLuint buffer = 0;
    gl.glGenBuffersARB(1, &buffer);
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof stored, stored.data(), GL_STATIC_DRAW_ARB);
    GLint size = 0;
    gl.glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    EXPECT_EQ(size_t(size), sizeof stored);
    const auto* mapped = static_cast<const float*>(gl.glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ((std::array<float, 4>{mapped[0], mapped[1], mapped[2], mapped[3]}), stored);
    EXPECT_TRUE(gl.glUnmapBufferARB(GL_ARRAY_BUFFER_ARB));
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gl.glDeleteBuffersARB(1, &buffer);
}

GLuint compiledShader(GLenum kind, const char* source) {
    GLuint shader = gl.glCreateShader(kind);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

// GLSL 1.20 as the show's effects write it: a full-frame quad whose colour
// and placement come from uniforms and vertex attributes.
TEST_F(GlFunctionsGLTest, ShaderProgramDrawsWithItsUniforms) {
    const char* vertexSource = R"(#version 120
attribute float weight;
attribute vec2 scale;
uniform mat4 placement;
uniform vec2 offset;
varying float shade;
void main() {
    shade = weight * scale.x * scale.y;
    gl_Position = placement * gl_Vertex + vec4(offset, 0.0, 0.0);
})";
    const char* fragmentSource = R"(#version 120
uniform vec4 color;
uniform vec3 tint;
uniform float strength;
uniform float levels[2];
uniform int channel;
uniform ivec2 pair;
uniform ivec4 quad;
varying float shade;
void main() {
    vec4 c = color * shade * strength * levels[1];
    c.rgb += tint;
    if (channel == 1) c.g = 1.0;
    c.a = float(pair.x + pair.y + quad.x + quad.y + quad.z + quad.w) / 10.0;
    gl_FragColor = c;
})";
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, compiledShader(GL_VERTEX_SHADER, vertexSource));
    gl.glAttachShader(program, compiledShader(GL_FRAGMENT_SHADER, fragmentSource));
    gl.glBindAttribLocation(program, 1, "weight");
    gl.glBindAttribLocation(program, 2, "scale");
    gl.glLinkProgram(program);
    EXPECT_EQ(gl.glGetAttribLocation(program, "weight"), 1);
    gl.glUseProgram(program);
    // Half the size, moved back to cover the frame again.
    const float placement[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gl.glUniformMatrix4fv(gl.glGetUniformLocation(program, "placement"), 1, GL_FALSE, placement);
    gl.glUniform2f(gl.glGetUniformLocation(program, "offset"), 0, 0);
    gl.glUniform4f(gl.glGetUniformLocation(program, "color"), 0.8f, 0, 0.4f, 1);
    gl.glUniform3f(gl.glGetUniformLocation(program, "tint"), 0, 0, 0.2f);
    gl.glUniform1f(gl.glGetUniformLocation(program, "strength"), 1);
    const float levels[2] = {0, 0.5f};
    gl.glUniform1fv(gl.glGetUniformLocation(program, "levels"), 2, levels);
    gl.glUniform1i(gl.glGetUniformLocation(program, "channel"), 1);
    gl.glUniform2i(gl.glGetUniformLocation(program, "pair"), 1, 2);
    gl.glUniform4i(gl.glGetUniformLocation(program, "quad"), 3, 1, 2, 1);
    gl.glVertexAttrib1f(1, 2);
    gl.glVertexAttrib2f(2, 0.5f, 2);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    gl.glUseProgram(0);
    gl.glDeleteProgram(program);

    // colour x 2 x 1 x 0.5, plus the tint, green forced to 1, alpha 10 / 10.
    std::vector<uint8_t> frame = window().readFrame();
    for (size_t i = 0; i < frame.size(); i += 4) {
        ASSERT_EQ((std::array<uint8_t, 4>{frame[i], frame[i + 1], frame[i + 2], frame[i + 3]}),
                  (std::array<uint8_t, 4>{204, 255, 153, 255}))
            << "pixel " << i / 4;
    }
}

}  // namespace
}  // namespace tarnwick
