#include "render/PostAntiAliasing.h"

#include "platform/gl/GlContext.h"
#include "render/PostEffect.h"

namespace tarnwick {

namespace {

// Nine reads a pixel, each of one texel: the pixel, its four diagonal
// neighbours and four along the edge. A software rasteriser runs every pixel
// through the whole shader, edge or not, and a filtered read costs it four
// texel reads, so the pass reads no more than it has to, unfiltered. The
// edge's direction is the diagonals' luma gradient turned a quarter; the
// blend averages the picture along it, up to SPAN pixels either way. Where
// the outer reads cross into another edge (their luma leaves the range
// around the pixel) the inner two alone are taken.
constexpr const char* SMOOTH_EDGES_SOURCE[] = {
    "uniform sampler2D inputTexture;",
    "uniform vec2 texel;",
    "const vec3 LUMA = vec3(0.299, 0.587, 0.114);",
    // Below this contrast in a pixel's neighbourhood, absolute and relative
    // to its brightest luma, nothing is an edge: gradients stay untouched.
    "const float EDGE_MIN = 1.0 / 32.0;",
    "const float EDGE_RELATIVE = 1.0 / 8.0;",
    "const float SPAN = 8.0;",
    // Keeps a faint gradient from stretching the blend across the span.
    "const float REDUCE_RELATIVE = 1.0 / 8.0;",
    "const float REDUCE_MIN = 1.0 / 128.0;",
    "float luma(vec2 at) { return dot(texture2D(inputTexture, at).rgb, LUMA); }",
    "void main() {",
    "  vec2 at = gl_TexCoord[0].st;",
    "  vec4 centre = texture2D(inputTexture, at);",
    "  float m = dot(centre.rgb, LUMA);",
    "  float nw = luma(at + vec2(-1.0, 1.0) * texel);",
    "  float ne = luma(at + vec2(1.0, 1.0) * texel);",
    "  float sw = luma(at + vec2(-1.0, -1.0) * texel);",
    "  float se = luma(at + vec2(1.0, -1.0) * texel);",
    "  float low = min(m, min(min(nw, ne), min(sw, se)));",
    "  float high = max(m, max(max(nw, ne), max(sw, se)));",
    "  if (high - low < max(EDGE_MIN, high * EDGE_RELATIVE)) {",
    "    gl_FragColor = centre;",
    "    return;",
    "  }",
    "  vec2 along = vec2((sw + se) - (nw + ne), (ne + se) - (nw + sw));",
    "  float reduce = max((nw + ne + sw + se) * 0.25 * REDUCE_RELATIVE, REDUCE_MIN);",
    "  float scale = 1.0 / (min(abs(along.x), abs(along.y)) + reduce);",
    "  along = clamp(along * scale, -SPAN, SPAN) * texel;",
    "  vec3 inner = 0.5 * (texture2D(inputTexture, at - along / 6.0).rgb",
    "                    + texture2D(inputTexture, at + along / 6.0).rgb);",
    "  vec3 outer = 0.5 * inner + 0.25 * (texture2D(inputTexture, at - along * 0.5).rgb",
    "                                   + texture2D(inputTexture, at + along * 0.5).rgb);",
    "  float outerLuma = dot(outer, LUMA);",
    "  bool crossed = outerLuma < low || outerLuma > high;",
    "  gl_FragColor = vec4(crossed ? inner : outer, centre.a);",
    "}",
};

}  // namespace

PostAntiAliasing::PostAntiAliasing() : program_("PostAntiAliasing", SMOOTH_EDGES_SOURCE) {}

void PostAntiAliasing::prepareCopy(TextureSize size) {
    GlContext& context = GlContext::current();
    const GlFunctions& gl = context.gl;
    if (frame_ && frameSize_ == size) {
        gl.BindTexture(GL_TEXTURE_2D, frame_.name());
        return;
    }
    frame_ = context.createTexture();
    frameSize_ = size;
    gl.BindTexture(GL_TEXTURE_2D, frame_.name());
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void PostAntiAliasing::apply(TextureSize size) {
    if (size.width <= 0 || size.height <= 0 || !program_.ready()) return;
    const GlFunctions& gl = currentGl();
    gl.PushAttrib(EFFECT_ATTRIB_BITS | GL_ENABLE_BIT);
    gl.ActiveTexture(GL_TEXTURE0);
    prepareCopy(size);
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.width, size.height);

    gl.Viewport(0, 0, size.width, size.height);
    // Every pixel is drawn over once, whatever the frame left enabled.
    for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG}) {
        gl.Disable(capability);
    }
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_TEXTURE_2D);
    gl.UseProgram(program_.name());
    gl.Uniform1i(program_.uniform("inputTexture"), 0);
    gl.Uniform2f(program_.uniform("texel"), 1.0f / float(size.width), 1.0f / float(size.height));
    pushIdentity(GL_PROJECTION);
    pushIdentity(GL_TEXTURE);
    pushIdentity(GL_MODELVIEW);
    drawTexturedQuad(-1, -1, 1, 1);
    popMatrices();

    gl.UseProgram(0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.PopAttrib();
}

}  // namespace tarnwick
