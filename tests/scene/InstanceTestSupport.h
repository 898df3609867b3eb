// Shared fixtures of the instancer tests: a bare mesh node, small
// meshes, and a whole simulated graph (scene, emitter, instancer, field and
// SceneApplyPhysics) driven by setting the show time.
#pragma once

#include "mesh/MeshOperator.h"
#include "physics/Emitters.h"
#include "physics/PhysicsOperator.h"
#include "scene/Instancer.h"
#include "scene/MeshToScene.h"
#include "scene/SceneApplyPhysics.h"

#include <memory>
#include <vector>

namespace tarnwick::test {

// A mesh node as the instancer finds it (the mesh node's type id, no scene
// children, its single input the mesh) without the drawing, which is the
// instancer's business here.
class BareMeshNode final : public SceneOperator {
public:
    TARNWICK_OPERATOR(MeshToScene::TYPE_ID, BareMeshNode)

    explicit BareMeshNode(MeshOperator& mesh) { appendInput(&mesh); }
    void compute() override { refreshInputs(); }
    void draw(ScenePass&) override {}
    int32_t childCount() override { return 0; }
};

inline Vertex colored(Vec3 position, Color color) {
    Vertex v;
    v.position = position;
    v.color = color;
    return v;
}

// A square of side 2 size around the origin in the xy plane.
inline std::unique_ptr<SimpleMesh> squareMesh(float size, Color color) {
    auto mesh = std::make_unique<SimpleMesh>();
    mesh->mesh.quads.push_back({colored({-size, -size, 0}, color), colored({size, -size, 0}, color),
                                colored({size, size, 0}, color), colored({-size, size, 0}, color)});
    return mesh;
}

// Instancer and SceneApplyPhysics over a scene and an emitter the test
// builds; the field is the test's too.
struct SimulatedShow {
    SimulatedShow(SceneOperator& scene, EmitOperator& emitter, PhysicsOperator& field, float start) {
        instancer.appendInput(&scene);
        instancer.appendInput(&emitter);
        physics.appendInput(&instancer);
        physics.appendInput(&field);
        physics.startTime.setValue(start);
        physics.currentTime.setValue(start);
    }

    // Shows the bodies at show time t, as a frame drawn at t would.
    void at(float t) {
        physics.currentTime.setValue(t);
        physics.execute();
    }

    Instancer instancer;
    SceneApplyPhysics physics;
};

}  // namespace tarnwick::test
