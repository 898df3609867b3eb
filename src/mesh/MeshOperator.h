// MeshOperator: the base of every mesh node, owning one Mesh, with bounds and
// flat normals; SimpleMesh: a mesh filled directly by external scene data.
#pragma once

#include "base/MemoryBudget.h"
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

    // Reserves the vertices of this mesh from budget from now on (which must
    // outlive the operator). An operator read from a project's stream uses
    // the project's.
    void useBudget(MemoryBudget* budget);
    void load(StreamReader& stream) override;

    Mesh mesh;

protected:
    // Holds room for `vertices` vertices in the budget in place of what the
    // mesh held, before the lists are built. When they do not fit, the mesh
    // is emptied (said once after loading) and the answer is false: the
    // caller builds nothing.
    bool reserveVertices(int64_t vertices);

    // Input i if it is a mesh operator (null otherwise), brought up to date
    // when it is dirty or evaluation is forced.
    MeshOperator* executedInput(int32_t i);

private:
    void releaseVertices();

    MemoryBudget* budget_ = nullptr;
    int64_t reservedBytes_ = 0;
};

// Vertices in all four lists.
int64_t vertexCount(const Mesh& mesh);

// Filled by its creator (the external-scene loader) right after
// construction; never created from a stream and never recomputed.
class SimpleMesh final : public MeshOperator {
public:
    TARNWICK_OPERATOR(-1, SimpleMesh)
};

}  // namespace tarnwick
