#include "scene/WaveDeformer.h"

#include "platform/gl/GlContext.h"

namespace tarnwick {

namespace {

// The normal is bent by the wave's slope at the undisplaced vertex. Lights 0
// and 1 are applied whether lighting is enabled or not, on top of the vertex
// colour; material colours play no part.
constexpr const char* WAVE_SHADER[] = {
    "uniform vec3 amplitude,frequency,phase;\n",
    "void main() {\n",
    "    vec4 pos = gl_Vertex;\n",
    "    vec4 new_pos;\n",
    "    new_pos.xyz = pos.xyz + sin(pos.xyz*frequency.xyz+phase.xyz)*amplitude.xyz;\n",
    "    new_pos.w = 1.0;\n",
    "    pos = gl_ModelViewMatrix * new_pos;\n",
    "    gl_FogFragCoord = abs(pos.z);\n",
    "    gl_Position = gl_ModelViewProjectionMatrix * new_pos;\n",
    "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n",
    "    gl_TexCoord[1] = gl_TextureMatrix[1] * gl_MultiTexCoord1;\n",
    "    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);\n",
    "    normal = normalize(normal - cos(gl_Vertex.xyz * frequency + phase));\n",
    "    vec4 eye = vec4(0.0, 0.0, 1.0, 1.0);\n",
    "    vec4 vv = eye - pos;\n",
    "    vec4 color = gl_Color;\n",
    "    for (int i = 0; i < 2; ++i) {\n",
    "        vec4 lvec = gl_LightSource[i].position - pos;\n",
    "        vec4 hvec = normalize(vv + lvec);\n",
    "        float d = length(lvec);\n",
    "        lvec = normalize(lvec);\n",
    "        float attenuation = 1.0 / (gl_LightSource[i].constantAttenuation\n",
    "            + gl_LightSource[i].linearAttenuation * d + gl_LightSource[i].quadraticAttenuation * d * d);\n",
    "        color += (max(0.0, dot(vec4(normal, 0.0), lvec)) * gl_LightSource[i].diffuse\n",
    "            + max(0.0, dot(normal, hvec.xyz)) * gl_LightSource[i].specular\n",
    "            + gl_LightSource[i].ambient) * attenuation;\n",
    "    }\n",
    "    gl_FrontColor = color;\n",
    "}\n",
};

}  // namespace

WaveDeformer::WaveDeformer() : program_(CLASS_NAME, WAVE_SHADER, GL_VERTEX_SHADER) {}

void WaveDeformer::compute() {
    if (inputs.size() != 1) return;
    refreshInputs();
    updateShader();
}

// Uniforms can only be set on the current program; the caller's program is
// made current again afterwards, or geometry drawn after this node's execute
// (before its draw) would go through the wave.
void WaveDeformer::updateShader() {
    if (!program_.ready()) return;
    const GlFunctions& gl = currentGl();
    GLint previous = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &previous);
    gl.UseProgram(program_.name());
    Vec3 a = amplitude.getValue();
    Vec3 f = frequency.getValue();
    Vec3 p = phase.getValue();
    gl.Uniform3f(program_.uniform("amplitude"), a.x, a.y, a.z);
    gl.Uniform3f(program_.uniform("frequency"), f.x, f.y, f.z);
    gl.Uniform3f(program_.uniform("phase"), p.x, p.y, p.z);
    gl.UseProgram(GLuint(previous));
}

void WaveDeformer::draw(ScenePass& pass) {
    if (inputs.size() != 1) return;
    const GlFunctions& gl = currentGl();
    bool shaded = program_.ready();
    if (shaded) gl.UseProgram(program_.name());
    drawChild(inputs[0], pass);
    if (shaded) gl.UseProgram(0);
}

}  // namespace tarnwick
