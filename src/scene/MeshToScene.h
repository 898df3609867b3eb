// MeshToScene: the geometry leaf of a scene, drawing the Mesh of one mesh
// operator with the lights, material and textures its ancestors set.
#pragma once

#include "core/FloatOperator.h"
#include "scene/SceneOperator.h"

namespace tarnwick {

// Draws in the drawing pass only, every list of the mesh in the order points,
// line strips, triangles, quads, with positions, normals and vertex colours;
// texture coordinates are given from the set the walk's uvSet selects and
// reach GL only where a SetTexture enabled them.
class MeshToScene final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                        \
    PARAM(billboard, Int,                                                                                  \
          "1 turns the geometry to face the viewer: the modelview keeps its translation but loses its "    \
          "rotation and scale, for this node and everything drawn after it under the same transform.||0 " \
          "or 1")
    TARNWICK_OPERATOR(118, MeshToScene, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Mesh, 1, "Mesh to draw."})

    void draw(ScenePass& pass) override;
    // A leaf: the mesh input is not a scene child.
    int32_t childCount() override { return 0; }
    Operator* child(int32_t) override { return nullptr; }

private:
    // Refreshes the mesh on every execute, clean or not: draw executes the
    // node each frame so that a mesh that changed is regenerated.
    bool needsExecution() override { return true; }
    void compute() override;
};

}  // namespace tarnwick
