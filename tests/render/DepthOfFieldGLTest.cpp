#include "render/DepthOfField.h"

#include "RenderTestSupport.h"
#include "render/RenderTarget.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::Rgba;

constexpr int32_t SIZE = 64;
constexpr float NEAR_PLANE = 1;
constexpr float FAR_PLANE = 100;

class DepthOfFieldGLTest : public test::RenderGL<SIZE, SIZE> {};

struct Strip {
    float left, right;  // -1 to 1 across the target
    float distance;     // from the eye
    Rgba color;
};

// Three strips side by side at their own distances, drawn with a perspective
// camera into a texture target with depth, as a scene would.
void drawStrips(RenderTarget& target, const Strip (&strips)[3]) {
    target.width.setValue(SIZE);
    target.height.setValue(SIZE);
    target.execute();
    target.render();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    test::clearTo(0, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit of x at distance z lies at z / NEAR_PLANE across the screen.
    glFrustum(-NEAR_PLANE, NEAR_PLANE, -NEAR_PLANE, NEAR_PLANE, NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    for (const Strip& s : strips) {
        const float z = s.distance;
        glColor4ub(GLubyte(s.color.r), GLubyte(s.color.g), GLubyte(s.color.b), GLubyte(s.color.a));
        glVertex3f(s.left * z, -z, -z);
        glVertex3f(s.right * z, -z, -z);
        glVertex3f(s.right * z, z, -z);
        glVertex3f(s.left * z, z, -z);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

TEST_F(DepthOfFieldGLTest, BlendsTowardsTheBlurByDistanceFromTheFocus) {
    constexpr Rgba RED{255, 0, 0, 255};
    constexpr Rgba BLUE{0, 0, 255, 255};
    constexpr Rgba GREEN{0, 255, 0, 255};
    constexpr Rgba WHITE{255, 255, 255, 255};
    // In focus, halfway into the range, and beyond focus + range.
    const Strip strips[3] = {{-1, -1.f / 3, 5, RED}, {-1.f / 3, 1.f / 3, 7, BLUE}, {1.f / 3, 1, 20, GREEN}};
    struct Case {
        const char* name;
        float focus, range;
        Rgba left, middle, right;
    };
    const Case cases[] = {
        {"sharp, mixed half and half, all blur", 5, 4, RED, {128, 128, 255, 255}, WHITE},
        {"a very large range keeps everything sharp", 5, 8000, RED, BLUE, GREEN},
        // Sharp would be only what lies exactly at the focus, which depth
        // precision never leaves anything at.
        {"range 0 is the limit: all blur", 5, 0, WHITE, WHITE, WHITE},
        {"nearer than focus - range is all blur", 20, 4, WHITE, WHITE, GREEN},
    };
    RenderTarget scene;
    drawStrips(scene, strips);
    // Half transparent: the output is opaque whatever the inputs' alpha.
    test::BitmapPicture blurred(SIZE, SIZE, Pixel{255, 255, 255, 128});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthOfField dof;
        dof.focus.setValue(c.focus);
        dof.range.setValue(c.range);
        dof.clip.setValue({NEAR_PLANE, FAR_PLANE});
        dof.appendInput(&scene);
        dof.appendInput(&blurred.texture);
        test::Picture output = test::drawEffect(dof);
        ASSERT_EQ(output.width, SIZE);
        ASSERT_EQ(output.height, SIZE);
        test::expectColor(output.at(10, SIZE / 2), c.left, 2);
        test::expectColor(output.at(SIZE / 2, SIZE / 2), c.middle, 2);
        test::expectColor(output.at(SIZE - 10, SIZE / 2), c.right, 2);
    }
}

}  // namespace
}  // namespace tarnwick
