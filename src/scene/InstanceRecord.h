// InstanceRecord: one instance of an Instancer: where it stands, the mesh
// node it shows, the vertices it was last drawn with and its trail.
#pragma once

#include "base/Matrix4.h"
#include "mesh/MeshOperator.h"
#include "physics/RigidBody.h"
#include "scene/InstanceTrail.h"

#include <cstdint>

namespace tarnwick {

// One instance: where it stands now, the mesh node it shows, the vertices it
// was last drawn with and where it stood at each trail sample.
class InstanceRecord final : public BodyInstance {
public:
    Matrix4 instanceTransform() const override { return matrix; }
    void setInstanceTransform(const Matrix4& transform) override { matrix = transform; }
    void meshBounds(Vec3& minimum, Vec3& size) const override;

    // The mesh drawn, null when the mesh node has no mesh input.
    MeshOperator* mesh() const;
    // Sizes the drawn vertices for the mesh and the history for
    // sampleCapacity samples of a trail of trailLength, and empties it.
    void resetTrail(int32_t trailLength, int32_t sampleCapacity);
    // Whether the sizes of the drawn vertices still match the mesh, and
    // making them match.
    bool fitsMesh() const;
    void fitMesh();

    Matrix4 matrix = Matrix4::identity();
    Operator* meshNode = nullptr;
    // The show time the instance is placed at.
    float time = 0;

    int32_t trailLength = 0;
    // Where the drawn triangle and quad vertices start in current.vertices.
    int32_t triangleOffset = 0;
    int32_t quadOffset = 0;
    TrailRow current;
    TrailSamples trail;
};

}  // namespace tarnwick
