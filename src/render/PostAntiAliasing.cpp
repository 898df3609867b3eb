#include "render/PostAntiAliasing.h"

#include "platform/gl/GlContext.h"
#include "render/PostEffect.h"
#include "render/RenderContext.h"

namespace tarnwick {

namespace {

// Five reads a pixel, each of one texel at a fixed offset: the pixel and its
// four neighbours along the axes. A software rasteriser runs every pixel
// through the whole shader, edge or not, and costs a read at a computed
// place or a filtered read several times one at a fixed offset, so the pass
// reads only the pixels it blends. Where the neighbourhood has contrast, the
// edge runs across the axis with the larger luma differences; the pixel is
// averaged with its two neighbours along the other axis, along the edge. On
// a straight edge those are alike and the edge stays sharp; where the edge
// steps, the step spreads over three pixels.
constexpr const char* SMOOTH_EDGES_SOURCE[] = {
    "uniform sampler2D inputTexture;",
    "uniform vec2 texel;",
    "const vec3 LUMA = vec3(0.299, 0.587, 0.114);",
    // Below this contrast in a pixel's neighbourhood, absolute and relative
    // to its brightest luma, nothing is an edge: gradients stay untouched.
    "const float EDGE_MIN = 1.0 / 32.0;",
    "const float EDGE_RELATIVE = 1.0 / 8.0;",
    "void main() {",
    "  vec2 at = gl_TexCoord[0].st;",
    "  vec4 centre = texture2D(inputTexture, at);",
    "  vec3 north = texture2D(inputTexture, at + vec2(0.0, texel.y)).rgb;",
    "  vec3 south = texture2D(inputTexture, at - vec2(0.0, texel.y)).rgb;",
    "  vec3 east = texture2D(inputTexture, at + vec2(texel.x, 0.0)).rgb;",
    "  vec3 west = texture2D(inputTexture, at - vec2(texel.x, 0.0)).rgb;",
    "  float m = dot(centre.rgb, LUMA);",
    "  float n = dot(north, LUMA);",
    "  float s = dot(south, LUMA);",
    "  float e = dot(east, LUMA);",
    "  float w = dot(west, LUMA);",
    "  float low = min(m, min(min(n, s), min(e, w)));",
    "  float high = max(m, max(max(n, s), max(e, w)));",
    // A select rather than an early return: the rasteriser runs both ways
    // for a block of pixels anyway.
    "  bool flat = high - low < max(EDGE_MIN, high * EDGE_RELATIVE);",
    "  bool acrossRows = abs(n - m) + abs(s - m) >= abs(e - m) + abs(w - m);",
    "  vec3 along = acrossRows ? east + west : north + south;",
    "  gl_FragColor = flat ? centre : vec4((centre.rgb + along) / 3.0, centre.a);",
    "}",
};

}  // namespace

PostAntiAliasing::PostAntiAliasing() : program_("PostAntiAliasing", SMOOTH_EDGES_SOURCE) {}

PostAntiAliasing::~PostAntiAliasing() { takeScreenBack(); }

void PostAntiAliasing::prepareFrame(TextureSize size) {
    GlContext& context = GlContext::current();
    const GlFunctions& gl = context.gl;
    if (frame_ && frameSize_ == size) {
        gl.BindTexture(GL_TEXTURE_2D, frame_.name());
        return;
    }
    framebuffer_.reset();
    depth_.reset();
    frame_ = context.createTexture();
    frameSize_ = size;
    gl.BindTexture(GL_TEXTURE_2D, frame_.name());
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void PostAntiAliasing::beginFrame(TextureSize size) {
    if (size.width <= 0 || size.height <= 0 || !program_.ready()) return;
    GlContext& context = GlContext::current();
    const GlFunctions& gl = context.gl;
    prepareFrame(size);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    if (!framebuffer_) {
        depth_ = context.createRenderbuffer();
        gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth_.name());
        gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, size.width, size.height);
        framebuffer_ = context.createFramebuffer();
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_.name());
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, frame_.name(), 0);
        gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                      depth_.name());
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    }
    RenderContext::current().screenFramebuffer = framebuffer_.name();
}

bool PostAntiAliasing::takeScreenBack() {
    if (!framebuffer_ || !RenderContext::hasCurrent()) return false;
    RenderContext& context = RenderContext::current();
    const bool drawnHere = context.screenFramebuffer == framebuffer_.name();
    if (drawnHere) context.screenFramebuffer = 0;
    return drawnHere;
}

void PostAntiAliasing::apply(TextureSize size) {
    const bool drawnHere = takeScreenBack() && frameSize_ == size;
    if (size.width <= 0 || size.height <= 0 || !program_.ready()) return;
    const GlFunctions& gl = currentGl();
    gl.PushAttrib(EFFECT_ATTRIB_BITS | GL_ENABLE_BIT);
    gl.ActiveTexture(GL_TEXTURE0);
    if (drawnHere) gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    prepareFrame(size);
    if (!drawnHere) gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.width, size.height);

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
