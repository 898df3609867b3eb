/*
 * Shared machinery for post effects, which draw a full-screen quad through a shader into a pooled
 * render texture. compute executes every input, then the subclass's applyEffect, which calls
 * takeOutput or releaseOutput and then drawEffectPass. drawEffectPass brackets the draw with saved
 * attributes and matrices and resolves the target last. TexelForTexel switches one texture to
 * nearest magnification for its lifetime.
 */
#include "render/PostEffect.h"

#include "render/RenderContext.h"
#include "platform/gl/ShaderProgram.h"

namespace tarnwick {

void PostEffect::compute() {
    // With the wrong number of inputs nothing executes, and the output from the last run stays as
    // it was.
    if (inputs.size() != inputCount_) return;
    for (Operator* input : inputs) input->execute();
    applyEffect();
}

TextureSize PostEffect::outputSize() { return renderTexture_ ? renderTexture_->size() : TextureSize{}; }

RenderTexture* PostEffect::takeOutput(TextureSize size) {
    // An output of the right size is kept across executions; a new size first gives the old
    // texture back to the pool.
    if (renderTexture_ && renderTexture_->size() != size) releaseOutput();
    if (renderTexture_) return renderTexture_.get();
    renderTexture_ = RenderContext::current().pool.acquire(size, false);
    // A size that is not positive asks for no picture rather than being refused one.
    if (!renderTexture_ && size.width > 0 && size.height > 0) reportRefusedTexture(owner_, size);
    return renderTexture_.get();
}

void PostEffect::releaseOutput() { renderTexture_.reset(); }

void PostEffect::shadeInput(ShaderProgram& program, const std::function<void()>& setUniforms) {
    RenderOperator* input = pictureInput(*this, 0);
    RenderTexture* target = input && program.ready() ? takeOutput(input->outputSize()) : nullptr;
    if (!target) return releaseOutput();
    TexelForTexel unfiltered(input->colorTexture());
    drawEffectPass(*target, EFFECT_ATTRIB_BITS, [&] {
        shadeTexture(program, input->colorTexture());
        setUniforms();
    });
}

// The filter found on the texture is kept, so the destructor can put it back.
TexelForTexel::TexelForTexel(uint32_t texture) : texture_(texture), magnification_(setMagnification(GL_NEAREST)) {}

TexelForTexel::~TexelForTexel() { setMagnification(magnification_); }

// Works on unit 0, then restores the active unit and the binding, so the caller's GL state is
// unchanged; returns the previous filter.
int32_t TexelForTexel::setMagnification(int32_t filter) {
    const GlFunctions& gl = currentGl();
    GLint activeUnit = GL_TEXTURE0, bound = 0, was = GL_LINEAR;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &was);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.BindTexture(GL_TEXTURE_2D, GLuint(bound));
    gl.ActiveTexture(GLenum(activeUnit));
    return was;
}

void shadeTexture(const ShaderProgram& program, uint32_t texture) {
    const GlFunctions& gl = currentGl();
    gl.Disable(GL_BLEND);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.UseProgram(program.name());
    gl.Uniform1i(program.uniform("inputTexture"), 0);
}

// Null unless the input is a render operator with a colour texture and a positive size.
RenderOperator* pictureInput(const Operator& effect, int32_t i) {
    auto* input = effect.inputAs<RenderOperator>(i);
    if (!input || input->colorTexture() == 0) return nullptr;
    const TextureSize size = input->outputSize();
    return size.width > 0 && size.height > 0 ? input : nullptr;
}

void drawEffectPass(RenderTexture& target, uint32_t attributes, const std::function<void()>& bindInputs) {
    const GlFunctions& gl = currentGl();
    gl.PushAttrib(attributes);
    target.bind();
    gl.ActiveTexture(GL_TEXTURE0);
    bindInputs();
    // The clear comes after bindInputs, so a clear colour set there is used; DepthOfField clears
    // to opaque black this way.
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_LIGHTING);
    pushIdentity(GL_PROJECTION);
    // What gluOrtho2D(-1, 1, -1, 1) sets.
    gl.Ortho(-1, 1, -1, 1, -1, 1);
    pushIdentity(GL_TEXTURE);
    pushIdentity(GL_MODELVIEW);
    gl.Enable(GL_TEXTURE_2D);
    drawTexturedQuad(-1, -1, 1, 1);

    gl.UseProgram(0);
    // Units 2 and 1 carry DepthOfField's depth and blur textures; the loop ends with unit 0
    // active.
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
        gl.ActiveTexture(unit);
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    popMatrices();
    gl.PopAttrib();
    target.resolve();
}

}  // namespace tarnwick
