#include "render/Layer2D.h"

#include "render/RenderContext.h"

#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

// The blend factors of glBlendFunc, dual-source ones included.
bool isBlendFactor(int32_t factor) {
    static constexpr GLenum FACTORS[] = {
        GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR,
        GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_SRC_ALPHA_SATURATE, GL_SRC1_COLOR,
        GL_ONE_MINUS_SRC1_COLOR, GL_SRC1_ALPHA, GL_ONE_MINUS_SRC1_ALPHA};
    for (GLenum known : FACTORS) {
        if (GLenum(factor) == known && factor >= 0) return true;
    }
    return false;
}

}  // namespace

namespace {

// Truncates toward zero, saturating at the int32 range (NaN gives 0): a
// very flat input or a huge scale gives products no int32 can hold.
int32_t truncateToInt(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (x < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(x);
}

// Where the rectangle starts as a fraction of the target: half the gap,
// truncated to whole pixels. When the gap is odd both sides round down, so
// the drawn rectangle is one pixel larger than asked for.
float centredEdge(int32_t targetSize, int32_t rectangleSize) {
    return float((int64_t(targetSize) - rectangleSize) / 2) / float(targetSize);
}

}  // namespace

Layer2D::Layer2D() = default;

void Layer2D::compute() {
    if (inputs.empty()) return keepDirty();
    inputs[0]->execute();
}

void Layer2D::render() {
    execute();
    if (inputs.size() != 1) return;
    auto* input = inputAs<RenderOperator>(0);
    if (!input) return;
    RenderContext& context = RenderContext::current();
    context.currentTarget.restore();

    const TextureSize target = context.currentTarget.currentSize();
    const TextureSize picture = input->outputSize();
    // Without an area on either side there is no aspect and nothing to show.
    if (target.width <= 0 || target.height <= 0 || picture.height == 0) return;

    const float aspect = float(picture.width) / float(picture.height);
    const Vec2 size = scale.getValue();
    const int32_t baseWidth =
        fillWidth.getValue() != 0 ? target.width : truncateToInt(float(target.height) * aspect);
    const int32_t rectangleWidth = truncateToInt(float(baseWidth) * size.x);
    const int32_t rectangleHeight = truncateToInt(float(target.height) * size.y);

    const Vec2 pivot = position.getValue();
    const Vec2 offset = anchor.getValue();
    const float dx = pivot.x - offset.x * float(rectangleWidth) / float(target.width);
    const float dy = pivot.y - offset.y * float(rectangleHeight) / float(target.height);
    const float left = centredEdge(target.width, rectangleWidth);
    const float bottom = centredEdge(target.height, rectangleHeight);
    // Shifted into the orthographic range -0.5 to 0.5.
    const float x0 = left + dx - 0.5f;
    const float x1 = 1 - left + dx - 0.5f;
    const float y0 = bottom + dy - 0.5f;
    const float y1 = 1 - bottom + dy - 0.5f;

    const GlFunctions& gl = context.gl();
    gl.PushAttrib(ALL_ATTRIB_BITS);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    pushIdentity(GL_PROJECTION);
    // What gluOrtho2D sets: near and far at -1 and 1.
    gl.Ortho(-0.5, 0.5, -0.5, 0.5, -1, 1);
    pushIdentity(GL_TEXTURE);
    // Rotating in target units shears the rectangle on a target that is not
    // square; layers have always turned that way.
    pushIdentity(GL_MODELVIEW);
    gl.Translatef(pivot.x, pivot.y, 0);
    gl.Rotatef(rotation.getValue(), 0, 0, 1);
    gl.Translatef(-pivot.x, -pivot.y, 0);

    const Color tint = color.getValue();
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, input->colorTexture());
    gl.Enable(GL_BLEND);
    // A factor GL does not know would make it ignore the call and flag an
    // error; skipping the call draws the same without the error.
    if (isBlendFactor(blendSrc.getValue()) && isBlendFactor(blendDst.getValue())) {
        gl.BlendFunc(GLenum(blendSrc.getValue()), GLenum(blendDst.getValue()));
    }
    gl.Color4f(tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f);
    drawTexturedQuad(x0, y0, x1, y1);

    popMatrices();
    gl.PopAttrib();
}

}  // namespace tarnwick
