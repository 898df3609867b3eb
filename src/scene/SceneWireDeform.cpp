/*
 * Bends a scene subtree along a path spline on the GPU. compute calls updateShader, which executes
 * the subtree, caches the twist in radians and builds the map-axis matrix. Only when the path, the
 * profile or a sampling parameter changed version does it call sampleSplines, which fills a float
 * texture with position, tangent and profile samples. In the drawing pass, draw binds that texture
 * on unit 2, sets the shader uniforms and draws the subtree under the vertex program, then
 * restores the unit, the program and the pushed attributes. In the lighting pass, or when the
 * program does not build, the subtree is drawn unbent.
 */
#include "scene/SceneWireDeform.h"

#include "base/MathUtil.h"
#include "platform/gl/GlContext.h"
#include "spline/SplineOperator.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tarnwick {

namespace {

// Row i of the texture is sample i; columns: position, unit tangent, profile.
// Samples are filtered along the path by hand, as the texture is nearest-
// filtered. Lights 0 and 1 are applied as fixed function would, with the
// material, whether lighting is enabled or not.
constexpr const char* WIRE_SHADER[] = {
    "uniform sampler2D splineDataTexture2;\n",
    "uniform mat4 mapAxisTWorld;\n",
    "uniform vec3 upAxis;\n",
    "uniform float uStart;\n",
    "uniform float uLength;\n",
    "uniform int resolution;\n",
    "uniform vec2 splineValueRange;\n",
    "uniform float scale;\n",
    "uniform float deltaScale;\n",
    "uniform float rotation;\n",
    "uniform float deltaRotation;\n",
    "vec4 Ambient;\n",
    "vec4 Diffuse;\n",
    "vec4 Specular;\n",
    "vec3 filteredSample(vec2 pos, float pixelHeight) {\n",
    "    float f = fract(pos.y * float(resolution));\n",
    "    vec3 a = texture2D(splineDataTexture2, pos).xyz;\n",
    "    vec3 b = texture2D(splineDataTexture2, pos + vec2(0.0, pixelHeight)).xyz;\n",
    "    return mix(a, b, f);\n",
    "}\n",
    "vec3 rotate(vec3 v, vec3 axis, float angle) {\n",
    "    vec3 axis2 = normalize(axis) * dot(v, axis);\n",
    "    vec3 rad1 = v - axis2;\n",
    "    float len = length(rad1);\n",
    "    if (len < 0.001) return v;\n",
    "    vec3 rad2 = cross(axis, rad1);\n",
    "    rad1 = normalize(rad1);\n",
    "    rad2 = normalize(rad2);\n",
    "    return axis2 + rad1 * len * cos(angle) + rad2 * len * sin(angle);\n",
    "}\n",
    "void pointLight(int i, vec3 normal, vec3 eye, vec3 ecPosition3) {\n",
    "    vec3 VP = gl_LightSource[i].position.xyz - ecPosition3;\n",
    "    float d = length(VP);\n",
    "    VP = normalize(VP);\n",
    "    float attenuation = 1.0 / (gl_LightSource[i].constantAttenuation\n",
    "        + gl_LightSource[i].linearAttenuation * d + gl_LightSource[i].quadraticAttenuation * d * d);\n",
    "    vec3 halfVector = normalize(VP + eye);\n",
    "    float nDotVP = max(0.0, dot(normal, VP));\n",
    "    float nDotHV = max(0.0, dot(normal, halfVector));\n",
    "    float pf = nDotVP == 0.0 ? 0.0 : pow(nDotHV, gl_FrontMaterial.shininess);\n",
    "    Ambient += gl_LightSource[i].ambient * attenuation;\n",
    "    Diffuse += gl_LightSource[i].diffuse * nDotVP * attenuation;\n",
    "    Specular += gl_LightSource[i].specular * pf * attenuation;\n",
    "}\n",
    "void main() {\n",
    "    float pixelHeight = 1.0/float(resolution);\n",
    "    vec4 posTMapAxis = mapAxisTWorld * gl_Vertex;\n",
    "    vec4 normTMapAxis = mapAxisTWorld * vec4(gl_Normal, 0.0);\n",
    "    float y = posTMapAxis.y;\n",
    "    float t = uStart + y * uLength;\n",
    "    float s = scale + y * deltaScale;\n",
    "    float r = rotation + y * deltaRotation;\n",
    "    t = (t - splineValueRange.x) / (splineValueRange.y - splineValueRange.x);\n",
    "    t = clamp(t, pixelHeight * 0.5, 1.0 - pixelHeight * 0.5);\n",
    "    mat4 worldTSpline;\n",
    "    worldTSpline[3] = vec4(filteredSample(vec2(0.125, t), pixelHeight), 1.0);\n",
    "    worldTSpline[1] = vec4(normalize(filteredSample(vec2(0.375, t), pixelHeight)), 0.0);\n",
    "    worldTSpline[2] = vec4(upAxis, 0.0);\n",
    "    worldTSpline[0] = vec4(normalize(cross(worldTSpline[1].xyz, worldTSpline[2].xyz)), 0.0);\n",
    "    worldTSpline[2] = vec4(cross(worldTSpline[0].xyz, worldTSpline[1].xyz), 0.0);\n",
    "    vec2 vs = filteredSample(vec2(0.625, t), pixelHeight).xy;\n",
    "    worldTSpline[0] = vec4((s + vs.x) * rotate(worldTSpline[0].xyz, worldTSpline[1].xyz, r), 0.0);\n",
    "    worldTSpline[2] = vec4((s + vs.y) * rotate(worldTSpline[2].xyz, worldTSpline[1].xyz, r), 0.0);\n",
    "    posTMapAxis.y = 0.0;\n",
    "    vec4 pos = worldTSpline * posTMapAxis;\n",
    "    vec4 ecPosition = gl_ModelViewMatrix * pos;\n",
    "    gl_FogFragCoord = abs(ecPosition.z);\n",
    "    gl_Position = gl_ProjectionMatrix * ecPosition;\n",
    "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n",
    "    gl_TexCoord[1] = gl_TextureMatrix[1] * gl_MultiTexCoord1;\n",
    "    worldTSpline[3][3] = 0.0;\n",
    "    vec4 norm = worldTSpline * normTMapAxis;\n",
    "    vec3 normal = gl_NormalMatrix * norm.xyz;\n",
    "    Ambient = vec4(0.0);\n",
    "    Diffuse = vec4(0.0);\n",
    "    Specular = vec4(0.0);\n",
    "    vec3 ecPosition3 = ecPosition.xyz / ecPosition.w;\n",
    "    vec3 eye = vec3(0.0, 0.0, 1.0);\n",
    "    pointLight(0, normal, eye, ecPosition3);\n",
    "    pointLight(1, normal, eye, ecPosition3);\n",
    "    gl_FrontColor = gl_FrontLightModelProduct.sceneColor + Ambient * gl_FrontMaterial.ambient\n",
    "        + Diffuse * gl_FrontMaterial.diffuse + Specular * gl_FrontMaterial.specular;\n",
    "}\n",
};

// Texture unit that holds the spline texture; draw sets the shader's sampler to this same number.
constexpr GLint SPLINE_UNIT = 2;
// With four columns the texel centres fall at 0.125, 0.375 and 0.625, which the shader reads for
// position, tangent and profile; the fourth column stays zero.
constexpr int32_t TEXTURE_WIDTH = 4;

// Returns input i as a spline, executed first when dirty or when evaluation is forced, so that
// evaluate reads current values; a null result is passed back as it is.
SplineOperator* executedSplineInput(const Operator& owner, int32_t i) {
    auto* spline = owner.inputAs<SplineOperator>(i);
    if (spline && (spline->isDirty() || forceEvaluation)) spline->execute();
    return spline;
}

// Example: 90 degrees gives PI / 2, about 1.5708.
float radians(float degrees) { return degrees * PI / 180.0f; }

}  // namespace

SceneWireDeform::SceneWireDeform() : program_(CLASS_NAME, WIRE_SHADER, GL_VERTEX_SHADER) {}

void SceneWireDeform::compute() {
    // Nothing is prepared unless the subtree and the path are wired, with or without a profile;
    // draw checks the same counts.
    if (inputs.size() == 2 || inputs.size() == 3) updateShader();
}

void SceneWireDeform::updateShader() {
    Operator* subtree = inputs[0];
    // The subtree is brought up to date here, so the node's own execution leaves it current before
    // draw.
    if (subtree->isDirty() || forceEvaluation) subtree->execute();
    // The angles are converted once per compute, and draw passes these cached radians, since the
    // shader's rotate feeds the angle straight to cos and sin.
    rotationRadians_ = radians(rotation.getValue());
    deltaRotationRadians_ = radians(deltaRotation.getValue());

    // Rows X, A, X × A: a vertex's y in this space is its dot product with A.
    Vec3 a = mapAxis.getValue();
    // Example: mapAxis (0, 1, 0) and upAxis (0, 0, 1) give x = (1, 0, 0) and z = (0, 0, 1).
    Vec3 x = normalize(cross(a, upAxis.getValue()));
    Vec3 z = cross(x, a);
    // The values are sent untransposed, so the first four form column 0; multiplying a vertex v
    // therefore gives (dot(x, v), dot(a, v), dot(z, v)), and the shader reads the middle value as
    // the place along the path.
    mapAxisTWorld_ = {{x.x, a.x, z.x, 0, x.y, a.y, z.y, 0, x.z, a.z, z.z, 0, 0, 0, 0, 1}};

    program_.ready();

    Operator* profile = inputs.size() == 3 ? inputs[2] : nullptr;
    // Going from a profile to none, or back, changes the second stamp, so the texture is
    // resampled.
    int32_t versions[5] = {inputs[1]->version(), profile ? profile->version() : -1, resolution.version(),
                           splineValueRange.version(), tangentStep.version()};
    // Sampling is skipped when all five versions equal those of the last sampling, unless
    // evaluation is forced. The stamps are stored before sampling, so a sampling that returns
    // early still counts as done.
    if (!forceEvaluation && std::equal(std::begin(versions), std::end(versions), std::begin(stamps_))) return;
    std::copy(std::begin(versions), std::end(versions), std::begin(stamps_));
    sampleSplines();
}

void SceneWireDeform::sampleSplines() {
    const GlFunctions& gl = currentGl();
    // A null path leaves every position at the origin.
    SplineOperator* path = executedSplineInput(*this, 1);
    SplineOperator* profile = inputs.size() == 3 ? executedSplineInput(*this, 2) : nullptr;
    int32_t rows = resolution.getValue();
    Vec2 range = splineValueRange.getValue();
    float step = tangentStep.getValue();

    // The old texture is released first, so a rejected row count leaves the node with no texture
    // rather than with stale samples.
    texture_.reset();
    // A negative count builds no texture, and so does one the driver could
    // not hold (which would otherwise ask for gigabytes of samples).
    if (rows < 0 || rows > GlContext::current().limits.maxTextureSize) return;
    std::vector<Vec3> texels(size_t(rows) * TEXTURE_WIDTH, Vec3{0, 0, 0});
    for (int32_t i = 0; i < rows; ++i) {
        // The rows span the range end to end: with range (0, 1) and 5 rows, row i samples t = i /
        // 4, giving 0, 0.25, 0.5, 0.75 and 1.
        float t = range.x + (range.y - range.x) * float(i) / float(rows - 1);
        Vec3* row = &texels[size_t(i) * TEXTURE_WIDTH];
        Vec3 position = path ? path->evaluate(t) : Vec3{0, 0, 0};
        Vec3 ahead = path ? path->evaluate(t + step) : Vec3{0, 0, 0};
        row[0] = position;
        // The tangent is a forward difference over tangentStep, normalized here; the shader
        // normalizes the filtered tangent again after blending rows.
        row[1] = normalize(ahead - position);
        // Without a profile, column 2 stays zero, so the shader's scale across the path is just
        // scale plus y times deltaScale.
        if (profile) row[2] = profile->evaluate(t);
    }

    GLint previousUnit = GL_TEXTURE0;
    // The active unit is saved and restored, so the upload to unit 2 does not change which unit
    // later GL calls configure.
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    texture_ = GlContext::current().createTexture();
    gl.ActiveTexture(GL_TEXTURE0 + SPLINE_UNIT);
    gl.BindTexture(GL_TEXTURE_2D, texture_.name());
    // Nearest filtering returns the stored samples unchanged; the shader blends neighbouring rows
    // itself in filteredSample.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // A 32-bit float RGB texture keeps positions at full float precision: 4 texels wide and one
    // row per sample.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, TEXTURE_WIDTH, rows, 0, GL_RGB, GL_FLOAT,
                  rows > 0 ? texels.data() : nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.ActiveTexture(GLenum(previousUnit));
    ++uploads_;
}

void SceneWireDeform::draw(ScenePass& pass) {
    // Uses the same input counts as compute; otherwise nothing is drawn, not even the subtree.
    if (inputs.size() != 2 && inputs.size() != 3) return;
    // The lighting pass draws the subtree unbent, so cameras and lights inside it still take
    // effect there.
    if (pass.pass == 0) {
        drawChild(inputs[0], pass);
        return;
    }
    // Brings the node up to date before its cached matrix, angles and texture are used.
    execute();
    const GlFunctions& gl = currentGl();
    // A program that did not build leaves the subtree drawn as it is.
    if (!program_.ready()) {
        drawChild(inputs[0], pass);
        return;
    }
    GLuint program = program_.name();
    // The attributes are pushed before texturing is enabled and popped at the end, so the enabled
    // 2D texturing does not outlast this draw.
    gl.PushAttrib(0xFFFFF);
    gl.UseProgram(program);
    GLint previousUnit = GL_TEXTURE0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    gl.Enable(GL_TEXTURE_2D);
    gl.ActiveTexture(GL_TEXTURE0 + SPLINE_UNIT);
    gl.BindTexture(GL_TEXTURE_2D, texture_.name());

    Vec3 up = upAxis.getValue();
    Vec2 range = splineValueRange.getValue();
    // The sampler uniform takes the unit number itself, not GL_TEXTURE0 plus the unit.
    gl.Uniform1i(program_.uniform("splineDataTexture2"), SPLINE_UNIT);
    gl.UniformMatrix4fv(program_.uniform("mapAxisTWorld"), 1, GL_FALSE, mapAxisTWorld_.m);
    gl.Uniform3f(program_.uniform("upAxis"), up.x, up.y, up.z);
    gl.Uniform1f(program_.uniform("uStart"), uStart.getValue());
    gl.Uniform1f(program_.uniform("uLength"), uLength.getValue());
    // Read from the same parameter that sized the texture, so the shader's row height of 1 /
    // resolution matches the sampled rows.
    gl.Uniform1i(program_.uniform("resolution"), resolution.getValue());
    gl.Uniform2f(program_.uniform("splineValueRange"), range.x, range.y);
    gl.Uniform1f(program_.uniform("scale"), scale.getValue());
    gl.Uniform1f(program_.uniform("deltaScale"), deltaScale.getValue());
    gl.Uniform1f(program_.uniform("rotation"), rotationRadians_);
    gl.Uniform1f(program_.uniform("deltaRotation"), deltaRotationRadians_);

    // The subtree is drawn while the program is bound, so its vertices go through the bending
    // shader.
    drawChild(inputs[0], pass);

    // Unbinds the spline texture on its own unit before the previous unit, the fixed pipeline and
    // the attributes come back.
    gl.ActiveTexture(GL_TEXTURE0 + SPLINE_UNIT);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.ActiveTexture(GLenum(previousUnit));
    gl.UseProgram(0);
    gl.PopAttrib();
}

}  // namespace tarnwick
