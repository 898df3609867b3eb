// MeshOperator: the base of every mesh node, owning one Mesh, with bounds and
// flat normals; SimpleMesh: a mesh filled directly by external scene data.
#pragma once

#include "core/Operator.h"
#include "mesh/Mesh.h"

namespace tarnwick {

// Consumers read `mesh` in place and keep no pointers into it across an
// execute of its owner, which may replace any list.
class MeshOperator : public Operator {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Mesh;
    ~MeshOperator() override;

    // Frees all four lists; uvSetCount stays, it describes the data source
    // rather than the current contents.
    virtual void clearMesh();
    // The axis-aligned box of every vertex as its minimum corner and size.
    // A mesh with no elements answers zeros without executing (so a
    // never-executed generator is not run by asking); otherwise the mesh is
    // brought up to date first.
    virtual void getBounds(Vec3& minimum, Vec3& size);

    // Rewrites the normals of every triangle and quad with its face normal;
    // points and strips keep theirs.
    void computeFlatNormals();

    Mesh mesh;

protected:
    // Input i if it is a mesh operator (null otherwise), brought up to date
    // when it is dirty or evaluation is forced.
    MeshOperator* executedInput(int32_t i);
};

// Filled by its creator (the external-scene loader) right after
// construction; never created from a stream and never recomputed.
class SimpleMesh final : public MeshOperator {
public:
    TARNWICK_OPERATOR(-1, SimpleMesh)
};

}  // namespace tarnwick
