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

// A name matches only when spaces or the ends of the string bound it on both sides. An empty name
// never matches, even where two spaces in a row leave an empty gap. A name containing a space
// never matches, even when both of its words are present.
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

// A 16 by 16 off-screen context shared by the tests below.
class GlFunctionsGLTest : public test::HeadlessGL<16, 16> {};

TEST_F(GlFunctionsGLTest, HasGlExtensionReadsTheContextsExtensionString) {
    const GlContext& context = window().context();
    std::string_view extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // This finds the last word even when the string ends in spaces. For "GL_A GL_B  ", the last
    // non-space is at 8 and the last space at or before it is at 4, so the substring starts at 5.
    // If the string has no space, npos + 1 wraps to 0 and the whole string is kept.
    std::string_view lastWord = extensions.substr(extensions.find_last_of(' ', extensions.find_last_not_of(' ')) + 1);
    // This cuts off the trailing spaces, so "GL_B  " becomes "GL_B".
    lastWord = lastWord.substr(0, lastWord.find(' '));
    ASSERT_FALSE(lastWord.empty());
    // The last word has the end of the string as its right boundary, which is the case most easily
    // missed.
    EXPECT_TRUE(context.hasGlExtension(lastWord));
    EXPECT_TRUE(context.hasGlExtension("GL_EXT_framebuffer_object"));
    // A prefix of a real name and a name with an extra character are both rejected.
    EXPECT_FALSE(context.hasGlExtension("GL_EXT_framebuffer"));
    EXPECT_FALSE(context.hasGlExtension("GL_EXT_framebuffer_object_"));
}

// What the table's entry points come from; llvmpipe has all of it.
TEST_F(GlFunctionsGLTest, EveryEntryPointResolves) {
    for (const char* extension : {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_multisample",
                                  "GL_EXT_framebuffer_blit", "GL_ARB_vertex_buffer_object", "GL_ARB_multisample"}) {
        EXPECT_TRUE(window().context().hasGlExtension(extension)) << extension;
    }
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // std::stod reads only the leading number, so "4.5 (Compatibility Profile) ..." gives 4.5.
    EXPECT_GE(std::stod(version), 2.0) << version;
    std::string unresolved;
    // The unresolved names are joined into one string so that a failure prints them all.
    for (std::string_view name : window().context().unresolved()) unresolved += std::string(name) + " ";
    EXPECT_EQ(unresolved, "");
    EXPECT_NE(gl.Begin, nullptr);
    EXPECT_NE(gl.RenderbufferStorageMultisampleEXT, nullptr);
    EXPECT_NE(gl.UniformMatrix4fv, nullptr);
    EXPECT_NE(gl.Build2DMipmaps, nullptr);
}

TEST_F(GlFunctionsGLTest, ActiveTextureSelectsTheUnit) {
    // The unit is read back before unit 0 is selected again, so the context is left on unit 0
    // whether or not the check passes.
    gl.ActiveTexture(GL_TEXTURE1);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    gl.ActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(unit, GL_TEXTURE1);
}

// The way multisampled render textures are resolved: draw into a
// multisampled render buffer, blit into a texture, build its mipmaps.
TEST_F(GlFunctionsGLTest, MultisampledRenderBufferResolvesIntoATexture) {
    // softpipe has no multisampling; the show draws single-sampled there.
    if (window().context().limits.maxSamples < 4) GTEST_SKIP() << "the driver offers no 4x render buffers";
    // Frame buffer 0 holds the multisampled render buffer and frame buffer 1 holds the texture
    // that receives the resolve.
    GLuint framebuffers[2] = {};
    GLuint colorBuffer = 0;
    GLuint texture = 0;
    gl.GenFramebuffersEXT(2, framebuffers);
    gl.GenRenderbuffersEXT(1, &colorBuffer);
    glGenTextures(1, &texture);

    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, colorBuffer);
    // The driver may grant more than 4 samples, which is why the check below is at least 4 rather
    // than exactly 4.
    gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, 4, GL_RGBA8, 8, 8);
    GLint samples = 0;
    gl.GetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_GE(samples, 4);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers[0]);
    EXPECT_TRUE(gl.IsFramebufferEXT(framebuffers[0]));
    EXPECT_TRUE(gl.IsRenderbufferEXT(colorBuffer));
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colorBuffer);
    EXPECT_EQ(gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    // In bytes this colour is 0.2 × 255 = 51, then 102, 153 and 204: the values expected below.
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT);

    glBindTexture(GL_TEXTURE_2D, texture);
    // Passing no data allocates level 0 without contents; the blit fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers[1]);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    GLint attached = 0;
    gl.GetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
    EXPECT_EQ(GLuint(attached), texture);
    EXPECT_EQ(gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffers[0]);
    gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffers[1]);
    // The rectangles are the same size, so the blit only resolves the samples and does no scaling;
    // GL_NEAREST suffices.
    gl.BlitFramebufferEXT(0, 0, 8, 8, 0, 0, 8, 8, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Frame buffer 0 is bound again before the mipmaps are built. The single colour averages to
    // itself, so level 1 (4 by 4) must hold the same bytes.
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gl.GenerateMipmapEXT(GL_TEXTURE_2D);

    std::array<uint8_t, 8 * 8 * 4> level0{};
    std::array<uint8_t, 4 * 4 * 4> level1{};
    // Rows are read packed tightly. Alignment is then set back to 4, the GL default, for the tests
    // that follow.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const std::array<uint8_t, 4> expected = {51, 102, 153, 204};
    for (size_t i = 0; i < level0.size(); i += 4) {
        // ASSERT stops at the first wrong pixel; the byte offset is printed with it.
        ASSERT_EQ((std::array<uint8_t, 4>{level0[i], level0[i + 1], level0[i + 2], level0[i + 3]}), expected) << i;
    }
    for (size_t i = 0; i < level1.size(); i += 4) {
        ASSERT_EQ((std::array<uint8_t, 4>{level1[i], level1[i + 1], level1[i + 2], level1[i + 3]}), expected) << i;
    }

    // Everything is unbound and deleted so that the shared context is left with no objects from
    // this test.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    gl.DeleteRenderbuffersEXT(1, &colorBuffer);
    gl.DeleteFramebuffersEXT(2, framebuffers);
}

TEST_F(GlFunctionsGLTest, BufferObjectHoldsWhatWasStored) {
    const std::array<float, 4> stored = {1.5f, -2.0f, 0.25f, 8.0f};
    GLuint buffer = 0;
    gl.GenBuffersARB(1, &buffer);
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    // sizeof stored is 16 bytes, four floats, which the size query must return.
    gl.BufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof stored, stored.data(), GL_STATIC_DRAW_ARB);
    GLint size = 0;
    gl.GetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    EXPECT_EQ(size_t(size), sizeof stored);
    const auto* mapped = static_cast<const float*>(gl.MapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ((std::array<float, 4>{mapped[0], mapped[1], mapped[2], mapped[3]}), stored);
    // UnmapBufferARB returns false if the store was corrupted while mapped.
    EXPECT_TRUE(gl.UnmapBufferARB(GL_ARRAY_BUFFER_ARB));
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gl.DeleteBuffersARB(1, &buffer);
}

// This returns the shader name without checking the compile status; a failed compile shows up only
// in the drawn pixels.
GLuint compiledShader(const GlFunctions& gl, GLenum kind, const char* source) {
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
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
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, compiledShader(gl, GL_VERTEX_SHADER, vertexSource));
    gl.AttachShader(program, compiledShader(gl, GL_FRAGMENT_SHADER, fragmentSource));
    // Attribute bindings take effect at link time, so they must come before LinkProgram; the
    // location query after linking confirms it.
    gl.BindAttribLocation(program, 1, "weight");
    gl.BindAttribLocation(program, 2, "scale");
    gl.LinkProgram(program);
    EXPECT_EQ(gl.GetAttribLocation(program, "weight"), 1);
    gl.UseProgram(program);
    // Half the size, moved back to cover the frame again.
    const float placement[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gl.UniformMatrix4fv(gl.GetUniformLocation(program, "placement"), 1, GL_FALSE, placement);
    gl.Uniform2f(gl.GetUniformLocation(program, "offset"), 0, 0);
    gl.Uniform4f(gl.GetUniformLocation(program, "color"), 0.8f, 0, 0.4f, 1);
    gl.Uniform3f(gl.GetUniformLocation(program, "tint"), 0, 0, 0.2f);
    gl.Uniform1f(gl.GetUniformLocation(program, "strength"), 1);
    // levels[0] is 0, so using the wrong array element would turn the pixels black.
    const float levels[2] = {0, 0.5f};
    gl.Uniform1fv(gl.GetUniformLocation(program, "levels"), 2, levels);
    gl.Uniform1i(gl.GetUniformLocation(program, "channel"), 1);
    gl.Uniform2i(gl.GetUniformLocation(program, "pair"), 1, 2);
    gl.Uniform4i(gl.GetUniformLocation(program, "quad"), 3, 1, 2, 1);
    // With no attribute arrays enabled, these constants apply to every vertex, giving shade = 2 ×
    // 0.5 × 2 = 2.
    gl.VertexAttrib1f(1, 2);
    gl.VertexAttrib2f(2, 0.5f, 2);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    gl.UseProgram(0);
    gl.DeleteProgram(program);

    // colour x 2 x 1 x 0.5, plus the tint, green forced to 1, alpha 10 / 10.
    std::vector<uint8_t> frame = window().readFrame();
    // Traced through the shader: (0.8, 0, 0.4) × 2 × 1 × 0.5 = (0.8, 0, 0.4); adding the tint
    // gives blue 0.6; green becomes 1; alpha is (1+2+3+1+2+1) / 10 = 1. In bytes that is 204, 255,
    // 153, 255.
    for (size_t i = 0; i < frame.size(); i += 4) {
        ASSERT_EQ((std::array<uint8_t, 4>{frame[i], frame[i + 1], frame[i + 2], frame[i + 3]}),
                  (std::array<uint8_t, 4>{204, 255, 153, 255}))
            << "pixel " << i / 4;
    }
}

}  // namespace
}  // namespace tarnwick
