// InstanceDrawing: the instances of an Instancer sent as immediate-mode
// vertex calls, each vertex kept as drawn for the trail behind it.
#pragma once

#include "base/Matrix4.h"
#include "mesh/ImmediateSink.h"
#include "platform/gl/GlFunctions.h"
#include "scene/InstanceRecord.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// Sends immediate-mode vertex calls to a GL context.
class GlImmediateSink final : public ImmediateSink {
public:
    explicit GlImmediateSink(const GlFunctions& gl) : gl_(gl) {}
    void begin(ImmediatePrimitive primitive) override;
    void normal(Vec3 n) override { gl_.Normal3fv(&n.x); }
    void color(Color c) override { gl_.Color4ubv(&c.r); }
    void color(Vec4 c) override { gl_.Color4fv(&c.x); }
    void texCoord(Vec2 uv) override { gl_.TexCoord2fv(&uv.x); }
    void vertex(Vec3 p) override { gl_.Vertex3fv(&p.x); }
    void end() override { gl_.End(); }

private:
    const GlFunctions& gl_;
};

// Where one drawn instance stands this frame.
struct InstancePlacement {
    int32_t slot;
    Matrix4 vertexMatrix;
    Matrix4 normalMatrix;
};

// An instance's placement as drawn: its matrix, or, for a billboard, the
// camera's facing matrix moved to the instance's translation.
Matrix4 drawnPlacement(const Matrix4& matrix, bool billboarded, const Matrix4& facing);

// Draws the meshes of the placed instances in four passes (the points of
// all, then the strips of each joined into one, then the triangles and the
// quads of all), each vertex keeping its colour and the selected texture
// coordinate set; every vertex is kept, as drawn and with the slot's texture
// shift, in its record's current row.
void drawInstanceMeshes(ImmediateSink& sink, std::vector<InstanceRecord>& records,
                        std::span<const InstancePlacement> placed, bool secondSet, Vec2 slotShift);

}  // namespace tarnwick
