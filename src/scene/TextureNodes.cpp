/*
 * Draws a subtree with a texture taken from a second input, or with a texture matrix applied.
 * TexturingNode expects two inputs: input 0 is the scene drawn and input 1 supplies the texture.
 * Its textureToBind hands SetTexture and TextureMap a GL texture name, or draws the child itself
 * and returns 0. SetTexture binds that texture to unit 0 with wrap modes, and TextureMap sets
 * per-coordinate generation. SceneTransformUV multiplies the texture matrix around its single
 * child.
 */
#include "scene/TextureNodes.h"

#include "platform/gl/GlContext.h"
#include "scene/StreamEnums.h"
#include "scene/TextureSource.h"

#include <array>

namespace tarnwick {

void TexturingNode::compute() {
    // With any input count other than two nothing is executed; an input is re-run when it is dirty
    // or when forceEvaluation is set.
    if (inputs.size() != 2) return;
    for (Operator* input : inputs) {
        if (input->isDirty() || forceEvaluation) input->execute();
    }
}

uint32_t TexturingNode::textureToBind(ScenePass& pass) {
    if (inputs.size() != 2) return 0;
    // Brings both inputs up to date before the texture name is read, so a freshly rendered picture
    // is used.
    if (isDirty()) execute();
    // An input 1 that is not a TextureSource yields texture 0.
    auto* source = dynamic_cast<TextureSource*>(inputs[1]);
    uint32_t texture = source ? source->colorTexture() : 0;
    // The texture is handed back only in pass 1, and only when it exists.
    if (pass.pass == 1 && texture != 0) return texture;
    // In every other case the child is drawn untextured here, and the 0 returned tells the caller
    // to skip its own binding and drawing. This keeps the subtree visible in other passes.
    drawChild(inputs[0], pass);
    return 0;
}

void SetTexture::draw(ScenePass& pass) {
    uint32_t texture = textureToBind(pass);
    if (texture == 0) return;
    // Not restored: later geometry of the walk keeps reading this set.
    pass.uvSet = uvSet.getValue();
    const GlFunctions& gl = currentGl();
    gl.PushAttrib(GL_TEXTURE_BIT);
    gl.Enable(GL_TEXTURE_2D);
    GLint activeUnit = GL_TEXTURE0;
    // The active unit is read so that it can be restored after the draw, because unit 0 is forced
    // below.
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS.getValue());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT.getValue());
    // Runs right after the wrap values from the parameters have been passed to GL.
    dropRejectedEnumErrors(gl);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    drawChild(inputs[0], pass);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    // The binding is cleared before PopAttrib, inside the pushed texture state.
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.ActiveTexture(GLenum(activeUnit));
    gl.PopAttrib();
}

void TextureMap::draw(ScenePass& pass) {
    uint32_t texture = textureToBind(pass);
    if (texture == 0) return;
    struct Coordinate {
        GLenum name;
        GLenum enable;
        IntOperator& generate;
        IntOperator& mode;
        Vector4FloatOperator& objectPlane;
        Vector4FloatOperator& eyePlane;
    };
    const std::array<Coordinate, 4> coordinates = {{
        {GL_S, GL_TEXTURE_GEN_S, generateS, modeS, objectPlaneS, eyePlaneS},
        {GL_T, GL_TEXTURE_GEN_T, generateT, modeT, objectPlaneT, eyePlaneT},
        {GL_R, GL_TEXTURE_GEN_R, generateR, modeR, objectPlaneR, eyePlaneR},
        {GL_Q, GL_TEXTURE_GEN_Q, generateQ, modeQ, objectPlaneQ, eyePlaneQ},
    }};
    const GlFunctions& gl = currentGl();
    gl.PushAttrib(GL_TEXTURE_BIT);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    for (const Coordinate& c : coordinates) {
        // Only a generate value of exactly 1 turns generation on; any other value disables that
        // coordinate explicitly.
        if (c.generate.getValue() != 1) {
            gl.Disable(c.enable);
            continue;
        }
        gl.Enable(c.enable);
        gl.TexGeni(c.name, GL_TEXTURE_GEN_MODE, c.mode.getValue());
        Vec4 objectPlane = c.objectPlane.getValue();
        Vec4 eyePlane = c.eyePlane.getValue();
        // &objectPlane.x is passed as four floats, so this call needs x, y, z and w to be stored
        // contiguously in Vec4.
        gl.TexGenfv(c.name, GL_OBJECT_PLANE, &objectPlane.x);
        gl.TexGenfv(c.name, GL_EYE_PLANE, &eyePlane.x);
    }
    dropRejectedEnumErrors(gl);
    drawChild(inputs[0], pass);
    gl.PopAttrib();
}

void SceneTransformUV::compute() {
    // The matrix is rebuilt only when refreshSingleInput reports true.
    if (refreshSingleInput()) {
        matrix = fromTRS(translation.getValue(), rotation.getValue(), scale.getValue());
    }
}

void SceneTransformUV::draw(ScenePass& pass) {
    if (inputs.size() != 1) return;
    const GlFunctions& gl = currentGl();
    GLint mode = GL_MODELVIEW;
    // The current matrix mode is saved and restored at the end. Switching back to modelview before
    // the child draws makes the child's own transforms go to the modelview stack and not to the
    // texture matrix.
    gl.GetIntegerv(GL_MATRIX_MODE, &mode);
    gl.MatrixMode(GL_TEXTURE);
    gl.PushMatrix();
    // Multiplies onto the existing texture matrix, so nested UV transforms compose.
    gl.MultMatrixf(matrix.m);
    gl.MatrixMode(GL_MODELVIEW);
    drawChild(inputs[0], pass);
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.MatrixMode(GLenum(mode));
}

}  // namespace tarnwick
