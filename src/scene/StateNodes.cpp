/*
 * Sets fixed-function GL state for scene subtrees. PointLight claims a free light in the lighting
 * pass. Material and DrawStyle set their state around each input in the drawing pass through
 * PerInputStateNode, Fog sets fog once around all its children, and ZBuffer sets the depth state
 * of its single child. State set in the drawing pass is pushed before and popped after the
 * children, so it ends with the subtree. Calls that take raw stream enumerants are followed by
 * dropRejectedEnumErrors.
 */
#include "scene/StateNodes.h"

#include "platform/gl/GlContext.h"
#include "scene/StreamEnums.h"

#include <array>

namespace tarnwick {

namespace {

// The GL 1.1 attribute groups, current up to scissor: what the show has
// always saved around a node's state.
constexpr GLbitfield STATE_NODE_ATTRIBUTES = 0xfffff;
// GL guarantees eight lights, and the show hands out exactly these.
constexpr int32_t LIGHTS_HANDED_OUT = 8;

// Colour bytes 0 to 255 become GL's 0 to 1 floats: 255 gives 1.0, and 128 gives about 0.502.
std::array<GLfloat, 4> byteColorToFloats(Color c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// A light colour: red, green and blue scaled by the intensity; alpha is not.
std::array<GLfloat, 4> lightColor(Color c, float intensity) {
    // Example: red 255 and alpha 128 with intensity 2 give a red of 2.0 and an alpha of about
    // 0.502.
    return {c.r / 255.0f * intensity, c.g / 255.0f * intensity, c.b / 255.0f * intensity, c.a / 255.0f};
}

}  // namespace

void PointLight::compute() {
    refreshInputs();
}

void PointLight::draw(ScenePass& pass) {
    // The light is placed only in the lighting pass, under the modelview current there; the
    // children are drawn in both passes.
    if (pass.pass == 0) applyLight();
    for (Operator* input : inputs) drawChild(input, pass);
}

void PointLight::applyLight() {
    if (enabled.getValue() == 0) return;
    const GlFunctions& gl = currentGl();
    // Lights enabled earlier in the walk are skipped, which is how several PointLights share the
    // eight.
    for (int32_t i = 0; i < LIGHTS_HANDED_OUT; ++i) {
        GLenum light = GL_LIGHT0 + i;
        if (gl.IsEnabled(light)) continue;
        const GLfloat origin[4] = {0, 0, 0, 1};
        Vec3 scale = intensity.getValue();
        // The w of 1 makes this a point, so the light is positional and is placed by the current
        // modelview.
        gl.Lightfv(light, GL_POSITION, origin);
        gl.Lightfv(light, GL_AMBIENT, lightColor(ambient.getValue(), scale.x).data());
        gl.Lightfv(light, GL_DIFFUSE, lightColor(diffuse.getValue(), scale.y).data());
        gl.Lightfv(light, GL_SPECULAR, lightColor(specular.getValue(), scale.z).data());
        Vec3 fading = attenuation.getValue();
        gl.Lightf(light, GL_CONSTANT_ATTENUATION, fading.x);
        gl.Lightf(light, GL_LINEAR_ATTENUATION, fading.y);
        gl.Lightf(light, GL_QUADRATIC_ATTENUATION, fading.z);
        gl.Enable(light);
        // Each node takes at most one light.
        break;
    }
    // Even with every light taken: the subtree is meant to be lit.
    gl.Enable(GL_LIGHTING);
}

void PerInputStateNode::compute() {
    refreshInputs();
}

void PerInputStateNode::draw(ScenePass& pass) {
    const GlFunctions& gl = currentGl();
    for (Operator* input : inputs) {
        if (pass.pass != 1) {
            drawChild(input, pass);
            continue;
        }
        if (input->isDirty()) input->execute();
        // Pushing and popping around each input means every input starts from the state outside
        // the node plus this node's state.
        gl.PushAttrib(STATE_NODE_ATTRIBUTES);
        setState();
        drawChild(input, pass);
        gl.PopAttrib();
    }
}

void Material::setState() {
    const GlFunctions& gl = currentGl();
    gl.Materialfv(GL_FRONT, GL_AMBIENT, byteColorToFloats(ambient.getValue()).data());
    gl.Materialfv(GL_FRONT, GL_DIFFUSE, byteColorToFloats(diffuse.getValue()).data());
    gl.Materialfv(GL_FRONT, GL_SPECULAR, byteColorToFloats(specular.getValue()).data());
    gl.Materialfv(GL_FRONT, GL_EMISSION, byteColorToFloats(emission.getValue()).data());
    gl.Materialf(GL_FRONT, GL_SHININESS, shininess.getValue());
    // Colour material and blending are only ever switched on here; when their flag is 0, the
    // subtree keeps whatever was set above.
    if (colorMaterial.getValue() != 0) {
        gl.ColorMaterial(GL_FRONT, GL_DIFFUSE);
        gl.Enable(GL_COLOR_MATERIAL);
    }
    if (blending.getValue() != 0) {
        gl.BlendFunc(GLenum(blendSrc.getValue()), GLenum(blendDst.getValue()));
        // A rejected blend enumerant leaves the previous blend function in place, and its error
        // flag is cleared.
        dropRejectedEnumErrors(gl);
        gl.Enable(GL_BLEND);
    }
}

void Fog::compute() {
    refreshInputs();
}

void Fog::draw(ScenePass& pass) {
    if (inputs.empty()) return;
    const GlFunctions& gl = currentGl();
    bool drawing = pass.pass == 1;
    if (drawing) {
        // Only the hint, enable and fog groups are saved, since those are all that this node
        // changes.
        gl.PushAttrib(GL_HINT_BIT | GL_ENABLE_BIT | GL_FOG_BIT);
        gl.Enable(GL_FOG);
        gl.Hint(GL_FOG_HINT, GL_DONT_CARE);
        gl.Fogi(GL_FOG_MODE, mode.getValue());
        gl.Fogfv(GL_FOG_COLOR, byteColorToFloats(color.getValue()).data());
        gl.Fogf(GL_FOG_DENSITY, density.getValue());
        gl.Fogf(GL_FOG_START, start.getValue());
        gl.Fogf(GL_FOG_END, end.getValue());
        // An unknown mode or a negative density is refused.
        dropRejectedEnumErrors(gl);
    }
    for (Operator* input : inputs) drawChild(input, pass);
    if (drawing) gl.PopAttrib();
}

void DrawStyle::setState() {
    GLenum polygonFace = GL_FRONT;
    GLenum culledFace = GL_BACK;
    bool culling = true;
    // Example: cullMode 1 culls front faces and applies polygonMode to back faces; unknown values
    // keep the defaults, the same as 0.
    switch (cullMode.getValue()) {
    case 1:
        polygonFace = GL_BACK;
        culledFace = GL_FRONT;
        break;
    case 2:
        polygonFace = GL_FRONT_AND_BACK;
        culling = false;
        break;
    default:
        break;
    }
    int32_t polygon = polygonMode.getValue();
    const GlFunctions& gl = currentGl();
    // Example: polygonMode 1 draws outlines, while 2 or any other value fills.
    gl.PolygonMode(polygonFace, polygon == 0 ? GL_POINT : polygon == 1 ? GL_LINE : GL_FILL);
    gl.CullFace(culledFace);
    if (culling) {
        gl.Enable(GL_CULL_FACE);
    } else {
        gl.Disable(GL_CULL_FACE);
    }
    if (alphaTest.getValue() != 0) {
        gl.Enable(GL_ALPHA_TEST);
    } else {
        gl.Disable(GL_ALPHA_TEST);
    }
    // The comparison is set whether or not the test is enabled.
    gl.AlphaFunc(GLenum(alphaFunc.getValue()), alphaReference.getValue());
    dropRejectedEnumErrors(gl);
}

void ZBuffer::compute() {
    // Only a single input is brought up to date; with any other count, compute does nothing.
    if (inputs.size() == 1 && (inputs[0]->isDirty() || forceEvaluation)) inputs[0]->execute();
}

void ZBuffer::draw(ScenePass& pass) {
    // The node executes itself in draw; with a wrong input count, nothing is drawn after that.
    execute();
    if (inputs.size() != 1) return;
    if (pass.pass != 1) {
        drawChild(inputs[0], pass);
        return;
    }
    if (inputs[0]->isDirty()) inputs[0]->execute();
    const GlFunctions& gl = currentGl();
    gl.PushAttrib(STATE_NODE_ATTRIBUTES);
    // Mode 2 disables the test, which also stops depth writes while leaving the mask as it was;
    // with an unknown mode, only the depth function below changes.
    switch (depthMode.getValue()) {
    case 0:
        gl.DepthMask(GL_TRUE);
        gl.Enable(GL_DEPTH_TEST);
        break;
    case 1:
        gl.DepthMask(GL_FALSE);
        gl.Enable(GL_DEPTH_TEST);
        break;
    case 2:
        gl.Disable(GL_DEPTH_TEST);
        break;
    default:
        break;
    }
    gl.DepthFunc(GLenum(depthFunc.getValue()));
    dropRejectedEnumErrors(gl);
    drawChild(inputs[0], pass);
    gl.PopAttrib();
}

}  // namespace tarnwick
