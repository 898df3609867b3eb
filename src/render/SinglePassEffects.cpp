/*
 * Fragment shaders and the applyEffect of three single-input post effects. The two shaded effects
 * hand their program and a uniform-setting callback to shadeInput. fxResize instead draws its
 * input's colour texture straight into an output of the requested size.
 */
#include "render/SinglePassEffects.h"

#include "platform/gl/GlContext.h"
#include "render/RenderTexture.h"

namespace tarnwick {

namespace {

// Each output channel is the dot product of the sampled colour with one weight vector; for
// example, mulR = (0, 1, 0, 0) copies input green into output red.
constexpr const char* CHANNEL_MIXER_SOURCE[] = {
    "uniform sampler2D inputTexture;",
    "uniform vec4 mulR;",
    "uniform vec4 mulG;",
    "uniform vec4 mulB;",
    "uniform vec4 mulA;",
    "uniform vec4 add;",
    "void main() {",
    "  vec4 col = texture2D(inputTexture, gl_TexCoord[0].st);",
    "  float r = dot(col, mulR) + add.r;",
    "  float g = dot(col, mulG) + add.g;",
    "  float b = dot(col, mulB) + add.b;",
    "  float a = dot(col, mulA) + add.a;",
    "  gl_FragColor = vec4(r, g, b, a);",
    "}",
};

// With factor 2 and offset -0.5 in every channel, a value of 0.5 stays 0.5 and 0.75 becomes 1.0.
constexpr const char* CONTRAST_SOURCE[] = {
    "uniform sampler2D inputTexture;",
    "uniform vec4 factor;",
    "uniform vec4 offset;",
    "void main() {",
    "  vec4 inputColor = texture2D(inputTexture, gl_TexCoord[0].st);",
    "  gl_FragColor = inputColor * factor + offset;",
    "}",
};

// The uniform location is looked up by name on every call.
void setVec4(const ShaderProgram& program, const char* name, Vec4 value) {
    currentGl().Uniform4f(program.uniform(name), value.x, value.y, value.z, value.w);
}

}  // namespace

ChannelMixer::ChannelMixer() : PostEffect(CLASS_NAME, 1), program_(CLASS_NAME, CHANNEL_MIXER_SOURCE) {}

void ChannelMixer::applyEffect() {
    shadeInput(program_, [this] {
        setVec4(program_, "mulR", mulR.getValue());
        setVec4(program_, "mulG", mulG.getValue());
        setVec4(program_, "mulB", mulB.getValue());
        setVec4(program_, "mulA", mulA.getValue());
        setVec4(program_, "add", add.getValue());
    });
}

fxContrast::fxContrast() : PostEffect(CLASS_NAME, 1), program_(CLASS_NAME, CONTRAST_SOURCE) {}

void fxContrast::applyEffect() {
    shadeInput(program_, [this] {
        setVec4(program_, "factor", factor.getValue());
        setVec4(program_, "offset", offset.getValue());
    });
}

fxResize::fxResize() : PostEffect(CLASS_NAME, 1) {}

// Blending stays as the frame left it and no program runs: the input's own
// filter does the resampling.
void fxResize::applyEffect() {
    RenderOperator* input = pictureInput(*this, 0);
    RenderTexture* target = input ? takeOutput({width.getValue(), height.getValue()}) : nullptr;
    // With no picture input, or when takeOutput gives no texture, releaseOutput is called and
    // nothing is drawn.
    if (!target) return releaseOutput();
    drawEffectPass(*target, EFFECT_ATTRIB_BITS,
                   [input] { currentGl().BindTexture(GL_TEXTURE_2D, input->colorTexture()); });
}

}  // namespace tarnwick
