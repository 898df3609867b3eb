#include "render/GlowBlur.h"

#include "base/Assert.h"
#include "render/RenderContext.h"

namespace tarnwick {

namespace {

// Centre weight plus both sides sum to 1 after WT_NORMALIZE.
constexpr const char* BLUR_CONSTANTS =
    "const int NUMWT = 9;"
    "const float Gauss[NUMWT] = float[NUMWT](0.93, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1);"
    "const float WT_NORMALIZE = (1.0/(1.0+2.0*(0.93 + 0.8 + 0.7 + 0.6 + 0.5 + 0.4 + 0.3 + 0.2 + 0.1)));";

// Follows the line that declares `delta`, the step between taps.
constexpr const char* BLUR_TAPS =
    "  vec4 c = texture2D(inputTexture, gl_TexCoord[0].st) * WT_NORMALIZE;"
    "  vec2 dir = delta;"
    "  for (int i = 0; i < NUMWT; i++) {"
    "    c += texture2D(inputTexture, gl_TexCoord[0].st + dir) * (Gauss[i] * WT_NORMALIZE);"
    "    c += texture2D(inputTexture, gl_TexCoord[0].st - dir) * (Gauss[i] * WT_NORMALIZE);"
    "    dir += delta;"
    "  }"
    "  gl_FragColor = c * glowFactor;"
    "}";

constexpr const char* HORIZONTAL_SOURCE[] = {
    "uniform sampler2D inputTexture;", "uniform float glowFactor;", "uniform float stepH;", BLUR_CONSTANTS,
    "void main() {", "  vec2 delta = vec2(stepH, 0.0);", BLUR_TAPS,
};

constexpr const char* VERTICAL_SOURCE[] = {
    "uniform sampler2D inputTexture;", "uniform float glowFactor;", "uniform float stepV;", BLUR_CONSTANTS,
    "void main() {", "  vec2 delta = vec2(0.0, stepV);", BLUR_TAPS,
};

struct BlurPass {
    const ShaderProgram& program;
    const char* stepName;
    float step;
    float glowFactor;
};

void blur(RenderTexture& target, uint32_t source, const BlurPass& pass) {
    drawEffectPass(target, EFFECT_ATTRIB_BITS, [&] {
        const GlFunctions& gl = currentGl();
        shadeTexture(pass.program, source);
        gl.Uniform1f(pass.program.uniform("glowFactor"), pass.glowFactor);
        gl.Uniform1f(pass.program.uniform(pass.stepName), pass.step);
        // Taps beyond the edge repeat the edge texels. With GL_CLAMP they
        // would mix in the border colour, transparent black, and darken every
        // blurred picture towards its edges; on a software rasteriser that
        // filtering also costs more than twice the time.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    });
}

}  // namespace

fxPS2Blur::fxPS2Blur()
    : PostEffect(1), horizontal_(CLASS_NAME, HORIZONTAL_SOURCE), vertical_(CLASS_NAME, VERTICAL_SOURCE) {}

void fxPS2Blur::applyEffect() {
    RenderOperator* input = pictureInput(*this, 0);
    const int32_t resolution = sampleResolution.getValue();
    const bool runs = input && resolution != 0 && horizontal_.ready() && vertical_.ready();
    RenderTexture* output = runs ? takeOutput(input->outputSize()) : nullptr;
    if (!output) return releaseOutput();
    // The output's size was possible, so the intermediate's is.
    RenderTexture* intermediate = RenderContext::current().pool.acquire(output->size(), false);
    TARNWICK_ASSERT(intermediate, "the pool refused a size it gave the output");

    const float step = 1.0f / float(resolution);
    const float glow = glowFactor.getValue();
    blur(*intermediate, input->colorTexture(), {horizontal_, "stepH", step, glow});
    // Back to the pool before the vertical pass reads it: nothing draws into
    // it in between, and the next blur of this size can take it.
    --intermediate->useCount;
    blur(*output, intermediate->colorTexture(), {vertical_, "stepV", step, glow});
}

}  // namespace tarnwick
