#include "render/DepthOfField.h"

#include "platform/gl/GlContext.h"

#include <limits>

namespace tarnwick {

namespace {

// params: focus, range, near, far / (far - near). The depth texture reads
// back as luminance, so the three channels hold the same window depth d and
// the decoding gives d x 0.99999994.
constexpr const char* DEPTH_OF_FIELD_SOURCE[] = {
    "uniform sampler2D inputTexture;",
    "uniform sampler2D blurTexture;",
    "uniform sampler2D depthTexture;",
    "uniform vec4 params;",
    "void main() {",
    "  vec3 depthTexel = texture2D(depthTexture, gl_TexCoord[0].st).xyz;",
    "  vec4 sceneTexel = texture2D(inputTexture, gl_TexCoord[0].st);",
    "  vec4 blurTexel = texture2D(blurTexture, gl_TexCoord[0].st);",
    "  float depth = depthTexel.x * 255.0 / 256.0 + depthTexel.y * 255.0 / 65536.0"
    " + depthTexel.z * 255.0 / 16777216.0;",
    "  float sceneZ = (-params.z * params.w) / (depth - params.w);",
    "  float blurFactor = clamp(abs(sceneZ - params.x) / params.y, 0.0, 1.0);",
    "  gl_FragColor = vec4(mix(sceneTexel.rgb, blurTexel.rgb, blurFactor), 1.0);",
    "}",
};

}  // namespace

DepthOfField::DepthOfField() : PostEffect(CLASS_NAME, 2), program_(CLASS_NAME, DEPTH_OF_FIELD_SOURCE) {}

void DepthOfField::applyEffect() {
    RenderOperator* scene = pictureInput(*this, 0);
    RenderOperator* blurred = pictureInput(*this, 1);
    const Vec2 planes = clip.getValue();
    const bool runs = scene && blurred && scene->depthTexture() != 0 && planes.x != planes.y && program_.ready();
    RenderTexture* target = runs ? takeOutput(scene->outputSize()) : nullptr;
    if (!target) return releaseOutput();

    // A range of 0 would divide 0 by 0 at the focus (NaN, which clamp leaves
    // undefined): the smallest positive range gives the limit, all blur but
    // what lies exactly at the focus.
    const float fadeRange = range.getValue() == 0 ? std::numeric_limits<float>::min() : range.getValue();
    const auto depthScale = float(double(planes.y) / (double(planes.y) - double(planes.x)));
    // The blurred copy is smaller and stays filtered.
    TexelForTexel unfiltered(scene->colorTexture());
    drawEffectPass(*target, ALL_ATTRIB_BITS, [&] {
        const GlFunctions& gl = currentGl();
        gl.ClearColor(0, 0, 0, 1);
        gl.Disable(GL_DEPTH_TEST);
        shadeTexture(program_, scene->colorTexture());
        gl.ActiveTexture(GL_TEXTURE1);
        gl.BindTexture(GL_TEXTURE_2D, scene->depthTexture());
        gl.ActiveTexture(GL_TEXTURE2);
        gl.BindTexture(GL_TEXTURE_2D, blurred->colorTexture());
        gl.ActiveTexture(GL_TEXTURE0);
        gl.Uniform1i(program_.uniform("depthTexture"), 1);
        gl.Uniform1i(program_.uniform("blurTexture"), 2);
        gl.Uniform4f(program_.uniform("params"), focus.getValue(), fadeRange, planes.x, depthScale);
    });
}

}  // namespace tarnwick
