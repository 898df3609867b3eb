// ShaderProgram built for real: a vertex program with attributes at the
// locations asked for, and a broken one reported once under its owner's name.
#include "platform/gl/ShaderProgram.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

class ShaderProgramGLTest : public test::HeadlessGL<16, 16> {};

// Moves every vertex by its attribute, so the attribute's location decides
// where the quad lands.
constexpr const char* SHIFTED_VERTICES[] = {
    "attribute vec2 shift;\n",
    "void main() {\n",
    "    gl_Position = gl_Vertex + vec4(shift, 0.0, 0.0);\n",
    "    gl_FrontColor = vec4(1.0);\n",
    "}\n",
};
constexpr AttributeBinding SHIFT_AT_5[] = {{5, "shift"}};

TEST_F(ShaderProgramGLTest, AVertexProgramReadsItsAttributesAtTheBoundLocations) {
    ShaderProgram program("Shifter", SHIFTED_VERTICES, GL_VERTEX_SHADER, SHIFT_AT_5);
    ASSERT_TRUE(program.ready());
    EXPECT_EQ(gl.GetAttribLocation(program.name(), "shift"), 5);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program.name());
    // The quad covers x from -1 to 0, shifted right by 1: the right half.
    glBegin(GL_QUADS);
    gl.VertexAttrib2f(5, 1, 0);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    gl.UseProgram(0);
    uint8_t left[4] = {}, right[4] = {};
    glReadPixels(4, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    glReadPixels(12, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(right[0], 255);
}

constexpr const char* BROKEN_VERTICES[] = {"void main() { gl_Position = undeclared; }\n"};

TEST_F(ShaderProgramGLTest, ABrokenVertexProgramIsReportedOnceWithItsOwner) {
    ShaderProgram program("SceneBroken", BROKEN_VERTICES, GL_VERTEX_SHADER);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(program.ready());
    std::string first = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(program.ready());
    std::string second = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.rfind("SceneBroken: shader does not compile:", 0), 0u) << first;
    EXPECT_NE(first.find("undeclared"), std::string::npos) << first;
    EXPECT_EQ(second, "");
}

}  // namespace
}  // namespace tarnwick
