#include "render/RenderOperator.h"

#include "platform/gl/GlFunctions.h"
#include "render/RenderTexture.h"

namespace tarnwick {

void RenderOperator::render() {
    glPushAttrib(ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, colorTexture());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawTexturedQuad(-1, -1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
}

void drawTexturedQuad(float left, float bottom, float right, float top) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(left, bottom);
    glTexCoord2f(1, 0);
    glVertex2f(right, bottom);
    glTexCoord2f(1, 1);
    glVertex2f(right, top);
    glTexCoord2f(0, 1);
    glVertex2f(left, top);
    glEnd();
}

uint32_t RenderOperator::colorTexture() { return renderTexture_ ? renderTexture_->colorTexture() : 0; }

uint32_t RenderOperator::depthTexture() { return renderTexture_ ? renderTexture_->depthTexture() : 0; }

// An input that is not a render operator has no picture, hence no size.
TextureSize RenderOperator::outputSize() {
    if (inputs.empty()) return {width_, height_};
    auto* first = inputAs<RenderOperator>(0);
    return first ? first->outputSize() : TextureSize{};
}

}  // namespace tarnwick
