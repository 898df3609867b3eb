// ExternalScene: meshes modelled outside the show, stored in the stream as
// indexed polygon data and turned into one mesh and one scene node per
// object when the stream is read.
#pragma once

#include "mesh/MeshOperator.h"
#include "scene/MeshToScene.h"
#include "scene/SceneOperator.h"

#include <memory>
#include <vector>

namespace tarnwick {

// Its children are the MeshToScene nodes it makes itself while loading, one
// per object of the record, in object order. The record is untrusted: a count that
// cannot fit, an index outside its array, or a face with other than 3 or 4
// corners is a stream error at that value's byte. Objects whose corners
// disagree on the number of texture-coordinate sets, or carry more than two,
// leave the node without children.
class ExternalScene final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    RAW(model, RawMesh, "The indexed polygon data: positions, normals, colours, texture coordinates, corners, faces, objects.")
    TARNWICK_OPERATOR(114, ExternalScene, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS()

    ExternalScene() = default;
    ~ExternalScene() override;

    void load(StreamReader& stream) override;
    void draw(ScenePass& pass) override;

    // The meshes behind the children, in object order.
    const std::vector<std::unique_ptr<SimpleMesh>>& meshes() const { return meshes_; }

private:
    void compute() override;
    void discardObjects();

    std::vector<std::unique_ptr<SimpleMesh>> meshes_;
    std::vector<std::unique_ptr<MeshToScene>> nodes_;
};

}  // namespace tarnwick
