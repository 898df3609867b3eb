// The scene nodes that set fixed-function GL state for their subtree:
// PointLight, Material, Fog, DrawStyle and ZBuffer. Integer parameters that
// name GL behaviour hold raw GL enumerants, passed to GL unchanged.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "scene/SceneOperator.h"

namespace tarnwick {

// A positional light at the origin of the modelview current in the lighting
// pass (place it with a SceneTransform under the Camera). It takes the first
// of GL_LIGHT0 to GL_LIGHT7 not yet enabled and keeps it for the rest of the
// clip; with all eight taken it is ignored, though lighting is still turned
// on. Its children are drawn in both passes.
class PointLight final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                              \
    PARAM(ambient, Color, "Ambient colour; its red, green and blue are scaled by intensity.x, its alpha is not.") \
    PARAM(diffuse, Color, "Diffuse colour; its red, green and blue are scaled by intensity.y, its alpha is not.") \
    PARAM(specular, Color,                                                                                       \
          "Specular colour; its red, green and blue are scaled by intensity.z, its alpha is not.")               \
    PARAM(intensity, Vector3Float, "Factors of the ambient (x), diffuse (y) and specular (z) colours.")          \
    PARAM(attenuation, Vector3Float,                                                                             \
          "Light at distance d is divided by x + y × d + z × d²; (1, 0, 0) does not fade.|scene units")           \
    PARAM(enabled, Int, "0 leaves the light out; the children are drawn all the same.")
    TARNWICK_OPERATOR(119, PointLight, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, MANY_INPUTS, "Scenes drawn after the light is placed."})

    void draw(ScenePass& pass) override;
    // Configures and enables the light in the current modelview.
    virtual void applyLight();

private:
    void compute() override;
};

// A node that draws every input in both walks and, in the drawing walk, sets
// its state around each input inside a save and restore of every GL 1.1
// attribute group, so the state ends with the input.
class PerInputStateNode : public SceneOperator {
public:
    void draw(ScenePass& pass) final;

protected:
    void compute() override;
    virtual void setState() = 0;
};

// The front-face material of its subtree, optionally with vertex colours as
// the diffuse colour and with blending. Back faces keep the material they had.
class Material final : public PerInputStateNode {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                           \
    PARAM(ambient, Color, "Ambient reflectance of front faces.")                                              \
    PARAM(diffuse, Color, "Diffuse reflectance of front faces, unless colorMaterial takes vertex colours.")   \
    PARAM(specular, Color, "Specular reflectance of front faces.")                                            \
    PARAM(emission, Color, "Light the front faces give off themselves, lit or not.")                          \
    PARAM(shininess, Float, "Specular exponent: higher gives smaller highlights.||0 to 128")                   \
    PARAM(colorMaterial, Int, "Non-zero: the vertex colours replace the diffuse reflectance.")                \
    PARAM(blendSrc, Int, "Blend factor of the drawn colour, a GL enumerant (GL_SRC_ALPHA is 770).")          \
    PARAM(blendDst, Int, "Blend factor of the colour already there, a GL enumerant (GL_ONE_MINUS_SRC_ALPHA is 771).") \
    PARAM(blending, Int, "Non-zero: blend with blendSrc and blendDst; 0 leaves blending as it was.")
    TARNWICK_OPERATOR(117, Material, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, MANY_INPUTS, "Scenes drawn with the material."})


private:
    void setState() override;
};

// Fog over its subtree, set once around all children.
class Fog final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                             \
    PARAM(mode, Int,                                                                                            \
          "Fog formula, a GL enumerant: GL_LINEAR (9729) from start to end, GL_EXP (2048) or GL_EXP2 (2049) "   \
          "by density.")                                                                                        \
    PARAM(color, Color, "Colour the geometry fades to.")                                                        \
    PARAM(density, Float, "Thickness of exponential fog.|per scene unit")                                       \
    PARAM(start, Float, "Eye distance where linear fog begins.|scene units")                                    \
    PARAM(end, Float, "Eye distance where linear fog hides the geometry completely.|scene units")
    TARNWICK_OPERATOR(115, Fog, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, MANY_INPUTS, "Scenes drawn in the fog."})

    void draw(ScenePass& pass) override;

private:
    void compute() override;
};

// Face culling, polygon mode and the alpha test of its subtree.
class DrawStyle final : public PerInputStateNode {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                             \
    PARAM(cullMode, Int,                                                                                        \
          "0: back faces culled, polygonMode on front faces; 1: front faces culled, polygonMode on back "       \
          "faces; 2: nothing culled, polygonMode on both. Other values act as 0.||0 to 2")                      \
    PARAM(polygonMode, Int, "How faces are drawn: 0 corner points, 1 outlines, other values filled.")           \
    PARAM(alphaTest, Int, "Non-zero: fragments failing the alpha comparison are dropped.")                      \
    PARAM(alphaFunc, Int, "Alpha comparison, a GL enumerant (GL_GREATER is 516).")                              \
    PARAM(alphaReference, Float, "Value the fragment's alpha is compared with.||0 to 1")
    TARNWICK_OPERATOR(112, DrawStyle, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, MANY_INPUTS, "Scenes drawn in the style."})


private:
    void setState() override;
};

// Depth test and depth writes of its single child.
class ZBuffer final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                             \
    PARAM(depthMode, Int,                                                                                       \
          "0 tests and writes depth, 1 tests without writing, 2 does not test; other values leave both as "     \
          "they were.||0 to 2")                                                                                 \
    PARAM(depthFunc, Int, "Depth comparison, set in every mode, a GL enumerant (GL_LESS is 513).")
    TARNWICK_OPERATOR(131, ZBuffer, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene drawn with the depth mode."})

    void draw(ScenePass& pass) override;

private:
    void compute() override;
};

}  // namespace tarnwick
