/*
 * Builds a seeded, fixed set of dust particles on execute and draws them in the drawing pass
 * through a vertex shader that wraps them around the camera. compute refreshes the atlas input and
 * calls updateShader, which rebuilds particles_ by chaining hash states from the seed. draw loads
 * the uniforms from the current parameters and sends four vertices per particle, each with its
 * corner offset and atlas row.
 */
#include "scene/SceneDustParticles.h"

#include "platform/gl/GlContext.h"
#include "scene/TextureSource.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// The field is wrapped into a cube of gridSize centred on the camera, which
// then sits at the cube's centre: only the view's rotation is applied before
// each point is expanded into a screen-aligned quad. No fragment stage:
// fixed-function texturing samples the atlas.
constexpr const char* DUST_SHADER[] = {
    "uniform float gridSize;\n",
    "uniform vec3 offset;\n",
    "uniform float focusDistance;\n",
    "uniform float focusRange;\n",
    "uniform ivec2 textureCells;\n",
    "uniform vec3 waveOffset;\n",
    "uniform vec3 waveFrequency;\n",
    "uniform vec3 waveAmplitude;\n",
    "attribute vec2 vertexAdd;\n",
    "attribute float row;\n",
    "void main() {\n",
    "    vec4 pos = gl_Vertex + vec4(offset, 0.0);\n",
    "    pos += sin(pos + vec4(waveOffset, 0.0) * vec4(waveFrequency, 1.0)) * vec4(waveAmplitude, 1.0);\n",
    "    pos.xyz -= gl_ModelViewMatrixInverse[3].xyz;\n",
    "    pos =  mod(pos, gridSize) - gridSize/2.0;\n",
    "    pos.w = 1.0;\n",
    "    mat4 rotation = gl_ModelViewMatrix;\n",
    "    rotation[3] = vec4(0.0, 0.0, 0.0, 1.0);\n",
    "    vec4 eyePos = rotation * pos + vec4(vertexAdd.x, vertexAdd.y, 0.0, 0.0);\n",
    "    gl_Position = gl_ProjectionMatrix * eyePos;\n",
    "    vec3 normal = gl_NormalMatrix * gl_Normal;\n",
    "    float dist = abs(focusDistance - gl_Position.z) / focusRange;\n",
    "    float columnWidth = 1.0 / float(textureCells.y);\n",
    "    dist = floor(clamp(dist, 0.0, 1.0 - columnWidth) * float(textureCells.y));\n",
    "    float u = dist * columnWidth + columnWidth / 2.0 + (columnWidth / 2.0) * sign(vertexAdd.x);\n",
    "    float rowHeight = 1.0 / float(textureCells.x);\n",
    "    float v = row * rowHeight + rowHeight / 2.0 + (rowHeight / 2.0) * sign(vertexAdd.y);\n",
    "    gl_TexCoord[0] = vec4(u, v, 0.0, 1.0);\n",
    "    gl_FrontColor = vec4(1.0, 1.0, 1.0, 1.0);\n",
    "}\n",
};

// Generic attribute locations bound to the shader's names; neither is 0, which in compatibility GL
// aliases gl_Vertex.
constexpr GLuint VERTEX_ADD_LOCATION = 1;
constexpr GLuint ROW_LOCATION = 2;
constexpr AttributeBinding DUST_ATTRIBUTES[] = {{VERTEX_ADD_LOCATION, "vertexAdd"}, {ROW_LOCATION, "row"}};

}  // namespace

// Multiplies by 137, then XORs in that product shifted left by 13, all modulo 2^32; each call's
// result feeds the next.
uint32_t nextDustState(uint32_t v) {
    uint32_t w = 137u * v;
    return w ^ (w << 13);
}

// The masked value lies in [0, 2^31), so dividing by 2^30 gives [0, 2), and the magnitude of one
// minus it folds that into [0, 1]: a masked 2^29 gives 0.5, and so does 3 times 2^29.
float dustUnit(uint32_t v) {
    uint32_t masked = (v * (v * v * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return std::fabs(1.0f - float(masked) / 1073741824.0f);
}

SceneDustParticles::SceneDustParticles()
    : program_(CLASS_NAME, DUST_SHADER, GL_VERTEX_SHADER, DUST_ATTRIBUTES) {}

void SceneDustParticles::compute() {
    if (inputs.size() != 1) return;
    refreshInputs();
    updateShader();
}

void SceneDustParticles::updateShader() {
    program_.ready();
    // A negative count makes no particles, and a larger one stops at MAX_PARTICLES.
    int32_t n = std::clamp(count.getValue(), 0, MAX_PARTICLES);
    auto a = uint32_t(seed.getValue());
    float s = cubeSize.getValue();
    Vec2 sizes = sizeRange.getValue();
    int32_t rows = textureCells.getValue().x;
    particles_.assign(size_t(n), DustParticle{});
    // Each particle takes five chained states: h, l and m give z, y and x, m2 gives the size, and
    // the last gives the row and seeds the next particle, so one seed always yields the same
    // field. With cubeSize 10, a unit of 0.25 puts a coordinate at -2.5, inside [-5, 5].
    for (DustParticle& particle : particles_) {
        uint32_t h = nextDustState(a);
        uint32_t l = nextDustState(h);
        uint32_t m = nextDustState(l);
        particle.position = {dustUnit(m) * s - s / 2, dustUnit(l) * s - s / 2, dustUnit(h) * s - s / 2};
        uint32_t m2 = nextDustState(m);
        particle.size = dustUnit(m2) * (sizes.y - sizes.x) + sizes.x;
        particle.halfSize = particle.size * 0.5f;
        a = nextDustState(m2);
        // Truncation keeps the row between 0 and rows - 1; with one atlas row every particle gets
        // row 0.
        particle.row = int32_t(dustUnit(a) * float(rows - 1));
    }
}

void SceneDustParticles::draw(ScenePass& pass) {
    // Pass 0 is the lighting pass, where dust draws nothing.
    if (inputs.size() != 1 || pass.pass == 0) return;
    Operator* atlas = inputs[0];
    if (atlas->isDirty()) atlas->execute();
    if (!program_.ready()) return;
    auto* source = dynamic_cast<TextureSource*>(atlas);
    // An input that is not a TextureSource leaves texture 0 bound.
    GLuint texture = source ? source->colorTexture() : 0;
    const GlFunctions& gl = currentGl();
    GLuint program = program_.name();
    // Everything this draw enables, 2D texturing included, is undone by the matching PopAttrib.
    gl.PushAttrib(0xFFFFF);
    gl.UseProgram(program);
    gl.Enable(GL_TEXTURE_2D);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);

    Vec3 shift = offset.getValue();
    Int2 cells = textureCells.getValue();
    Vec3 phase = waveOffset.getValue();
    Vec3 frequency = waveFrequency.getValue();
    Vec3 amplitude = waveAmplitude.getValue();
    gl.Uniform1f(program_.uniform("gridSize"), cubeSize.getValue());
    gl.Uniform3f(program_.uniform("offset"), shift.x, shift.y, shift.z);
    gl.Uniform1f(program_.uniform("focusDistance"), focusDistance.getValue());
    gl.Uniform1f(program_.uniform("focusRange"), focusRange.getValue());
    gl.Uniform2i(program_.uniform("textureCells"), cells.x, cells.y);
    gl.Uniform3f(program_.uniform("waveOffset"), phase.x, phase.y, phase.z);
    gl.Uniform3f(program_.uniform("waveFrequency"), frequency.x, frequency.y, frequency.z);
    gl.Uniform3f(program_.uniform("waveAmplitude"), amplitude.x, amplitude.y, amplitude.z);

    // The count is read again as drawing does, but never past the particles
    // that the last execute made.
    auto n = size_t(std::clamp(count.getValue(), 0, int32_t(particles_.size())));
    // The row is set once per particle and stays current for its four corners; each corner offset
    // must be set before Vertex3fv, which emits the vertex with the current attributes, all four
    // at the particle's centre.
    gl.Begin(GL_QUADS);
    for (size_t i = 0; i < n; ++i) {
        const DustParticle& particle = particles_[i];
        float h = particle.halfSize;
        gl.VertexAttrib1f(ROW_LOCATION, float(particle.row));
        const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (const auto& corner : corners) {
            gl.VertexAttrib2f(VERTEX_ADD_LOCATION, corner[0], corner[1]);
            gl.Vertex3fv(&particle.position.x);
        }
    }
    gl.End();
    gl.UseProgram(0);
    gl.PopAttrib();
}

}  // namespace tarnwick
