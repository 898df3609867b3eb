/*
 * Implements the drawing shared by render operators: the base render blends the operator's colour
 * texture over the bound frame buffer as a full-screen quad, using the matrix and quad helpers
 * defined beside it. Texture names come from the leased render texture, or 0 without one. The
 * output size comes from the operator itself or from its first input. A refused texture is
 * reported on standard error at most once per operator.
 */
#include "render/RenderOperator.h"

#include "platform/gl/GlContext.h"
#include "render/RenderTexture.h"

#include <cstdio>

namespace tarnwick {

// Only the texture and modelview matrices are reset, so the quad spans clip space from (-1, -1) to
// (1, 1) with the texture's full extent; the projection matrix is left as it is.
void RenderOperator::render() {
    const GlFunctions& gl = currentGl();
    gl.PushAttrib(ALL_ATTRIB_BITS);
    pushIdentity(GL_TEXTURE);
    pushIdentity(GL_MODELVIEW);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, colorTexture());
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawTexturedQuad(-1, -1, 1, 1);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    // pushIdentity(GL_MODELVIEW) left the modelview stack selected, so it is popped first;
    // PopAttrib then restores the matrix mode along with the rest of the transform group.
    gl.PopMatrix();
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.PopAttrib();
}

void pushIdentity(uint32_t mode) {
    const GlFunctions& gl = currentGl();
    gl.MatrixMode(mode);
    gl.PushMatrix();
    gl.LoadIdentity();
}

void popMatrices() {
    const GlFunctions& gl = currentGl();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
}

void drawTexturedQuad(float left, float bottom, float right, float top) {
    const GlFunctions& gl = currentGl();
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(left, bottom);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(right, bottom);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(right, top);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(left, top);
    gl.End();
}

void RenderOperator::reportRefusedTexture(std::string_view owner, TextureSize size, std::string_view consequence) {
    // The flag belongs to the operator, so each operator reports one refusal at most, whatever
    // owner, size or consequence later calls pass.
    if (reportedRefusal_) return;
    reportedRefusal_ = true;
    // The budget is printed in MiB by shifting MAX_BYTES right by 20.
    std::fprintf(stderr,
                 "tarnwick: %.*s gets no %d x %d render texture (beyond the driver's limit or the %lld MiB the "
                 "render textures may take); %.*s\n",
                 int(owner.size()), owner.data(), size.width, size.height,
                 static_cast<long long>(RenderTexturePool::MAX_BYTES >> 20), int(consequence.size()),
                 consequence.data());
}

uint32_t RenderOperator::colorTexture() { return renderTexture_ ? renderTexture_->colorTexture() : 0; }

uint32_t RenderOperator::depthTexture() { return renderTexture_ ? renderTexture_->depthTexture() : 0; }

// An input that is not a render operator has no picture, hence no size.
TextureSize RenderOperator::outputSize() {
    // With inputs the size is taken from input 0, so a chain of first inputs is followed until one
    // has none.
    if (inputs.empty()) return {width_, height_};
    auto* first = inputAs<RenderOperator>(0);
    return first ? first->outputSize() : TextureSize{};
}

}  // namespace tarnwick
