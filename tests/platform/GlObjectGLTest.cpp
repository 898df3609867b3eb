// GL object owners made by a real context: each kind exists while owned,
// moves without being deleted, and is deleted exactly once, through the
// context that counts it.
#include "platform/gl/GlContext.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnwick {
namespace {

// A 16 by 16 off-screen context whose GlContext counts the objects it has made.
class GlObjectGLTest : public test::HeadlessGL<16, 16> {};

// Makes an object, binds it where GL only knows a name once it is bound,
// and asks GL whether the name is an object of the kind.
template <GlObjectKind KIND>
struct KindCase {
    const char* name;
    // This makes one owned object of the kind, bound where the kind requires it.
    std::function<GlObject<KIND>(GlContext&)> create;
    // This asks GL directly whether a name is currently an object of the kind.
    std::function<bool(const GlFunctions&, GLuint)> exists;
};

// The counts per kind and overall are recorded first and must return to those values once the
// inner scope closes. Moves must leave the counts alone. Assigning over a second owner deletes
// that owner's object, so two creations still leave one live object.
template <GlObjectKind KIND>
void checkOwnership(GlContext& context, const KindCase<KIND>& c) {
    SCOPED_TRACE(c.name);
    const GlFunctions& gl = context.gl;
    const int64_t start = context.liveObjects(KIND);
    const int64_t startAll = context.liveObjects();
    GLuint name = 0;
    {
        GlObject<KIND> owner = c.create(context);
        // ASSERT in a void helper returns from the helper only, skipping the rest of this kind.
        ASSERT_TRUE(owner);
        // The name is kept outside the scope so that it can be checked after its owner is gone.
        name = owner.name();
        EXPECT_TRUE(c.exists(gl, name));
        EXPECT_EQ(context.liveObjects(KIND), start + 1);
        EXPECT_EQ(context.liveObjects(), startAll + 1);

        GlObject<KIND> moved = std::move(owner);
        EXPECT_FALSE(owner) << "a moved-from owner is empty";
        EXPECT_EQ(moved.name(), name);
        EXPECT_TRUE(c.exists(gl, name)) << "moving deletes nothing";
        EXPECT_EQ(context.liveObjects(KIND), start + 1);

        // Assigning over an owner deletes what it held.
        GlObject<KIND> other = c.create(context);
        const GLuint otherName = other.name();
        other = std::move(moved);
        // The object the second owner held is no longer a GL object once it is assigned over.
        EXPECT_FALSE(c.exists(gl, otherName));
        EXPECT_EQ(other.name(), name);
        EXPECT_EQ(context.liveObjects(KIND), start + 1);
    }
    EXPECT_FALSE(c.exists(gl, name)) << "deleted when its owner went";
    EXPECT_EQ(context.liveObjects(KIND), start);
    EXPECT_EQ(context.liveObjects(), startAll);
}

TEST_F(GlObjectGLTest, EachKindLivesAsLongAsItsOwnerAndIsCountedByItsContext) {
    GlContext& context = window().context();
    checkOwnership<GlObjectKind::Texture>(
        context, {"texture",
                  [](GlContext& c) {
                      GlTexture texture = c.createTexture();
                      c.gl.BindTexture(GL_TEXTURE_2D, texture.name());
                      c.gl.BindTexture(GL_TEXTURE_2D, 0);
                      return texture;
                  },
                  [](const GlFunctions&, GLuint name) { return glIsTexture(name) == GL_TRUE; }});
    checkOwnership<GlObjectKind::Framebuffer>(
        context, {"frame buffer",
                  [](GlContext& c) {
                      GlFramebuffer framebuffer = c.createFramebuffer();
                      c.gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer.name());
                      c.gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
                      return framebuffer;
                  },
                  [](const GlFunctions& gl, GLuint name) { return gl.IsFramebufferEXT(name) == GL_TRUE; }});
    checkOwnership<GlObjectKind::Renderbuffer>(
        context, {"render buffer",
                  [](GlContext& c) {
                      GlRenderbuffer buffer = c.createRenderbuffer();
                      c.gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer.name());
                      c.gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
                      return buffer;
                  },
                  [](const GlFunctions& gl, GLuint name) { return gl.IsRenderbufferEXT(name) == GL_TRUE; }});
    checkOwnership<GlObjectKind::Program>(
        context, {"program", [](GlContext& c) { return c.createProgram(); },
                  [](const GlFunctions& gl, GLuint name) { return gl.IsProgram(name) == GL_TRUE; }});
    checkOwnership<GlObjectKind::DisplayList>(
        context, {"display list",
                  [](GlContext& c) {
                      GlDisplayList list = c.createDisplayList();
                      // An empty list is compiled so that glIsList reports the name.
                      c.gl.NewList(list.name(), GL_COMPILE);
                      c.gl.EndList();
                      return list;
                  },
                  [](const GlFunctions&, GLuint name) { return glIsList(name) == GL_TRUE; }});
}

TEST_F(GlObjectGLTest, AnEmptyOwnerHoldsAndDeletesNothing) {
    GlContext& context = window().context();
    const int64_t start = context.liveObjects();
    {
        GlTexture empty;
        EXPECT_FALSE(empty);
        EXPECT_EQ(empty.name(), 0u);
        // Resetting an empty owner must leave the live count unchanged.
        empty.reset();
    }
    EXPECT_EQ(context.liveObjects(), start);
}

}  // namespace
}  // namespace tarnwick
